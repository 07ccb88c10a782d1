/*
 * Loads, renders and transforms images, each made of a bitmap, a scale in pixels per point, and an
 * orientation. Named assets and system symbols come from the kit's Qt resources, which are
 * registered on the first lookup. SVG artwork is rasterized at three pixels per point, and a
 * symbol's stroke widths are scaled by its weight first. size() reports points after orientation,
 * and displayBitmap() applies orientation and scale for drawing. Rendering mode and tint changes
 * return new images.
 */
#include "kit/Image.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTransform>

#include <cmath>

// The kit's symbol and asset artwork lives in the kit's Qt resources; a static library has to
// register them itself.
static void initKitResources()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why this helper sits at
    // global scope.
    Q_INIT_RESOURCE(kit);
}

namespace kit {
namespace {

// Symbols and SVG assets are drawn at three pixels per point.
constexpr qreal vectorScale = 3.0;
// The symbol artwork is drawn for this point size.
constexpr qreal symbolDesignSize = 17.0;

void ensureResources()
{
    // The lambda runs once, on the first call, through function-local static initialization.
    static const bool registered = [] {
        initKitResources();
        return true;
    }();
    Q_UNUSED(registered);
}

bool isQuarterTurned(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::left:
    case ImageOrientation::right:
    case ImageOrientation::leftMirrored:
    case ImageOrientation::rightMirrored:
        return true;
    default:
        return false;
    }
}

qreal strokeFactor(SymbolWeight weight)
{
    switch (weight) {
    case SymbolWeight::ultraLight: return 0.5;
    case SymbolWeight::thin: return 0.65;
    case SymbolWeight::light: return 0.8;
    case SymbolWeight::regular: return 1.0;
    case SymbolWeight::medium: return 1.12;
    case SymbolWeight::semibold: return 1.25;
    case SymbolWeight::bold: return 1.4;
    case SymbolWeight::heavy: return 1.6;
    case SymbolWeight::black: return 1.8;
    }
    return 1.0;
}

QByteArray withStrokeFactor(QByteArray svg, qreal factor)
{
    // The regular weight leaves the SVG untouched.
    if (factor == 1.0)
        return svg;
    // Only stroke-width attributes holding plain decimal numbers are scaled; e.g. stroke-width="2"
    // at bold becomes 2.8.
    static const QRegularExpression stroke(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    for (auto it = stroke.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += QStringLiteral("stroke-width=\"%1\"").arg(m.captured(1).toDouble() * factor);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out.toUtf8();
}

// Renders SVG artwork at `pointsPerUnit` points per unit of its view box.
std::optional<QImage> renderSvg(const QByteArray& svg, qreal pointsPerUnit)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return std::nullopt;
    const QSizeF box = renderer.viewBoxF().size();
    if (box.isEmpty())
        return std::nullopt;
    // E.g. a 24-unit view box at 1 point per unit gives 72 pixels; the tiny subtraction stops an
    // exact product from rounding up an extra pixel.
    const QSize pixels(int(std::ceil(box.width() * pointsPerUnit * vectorScale - 1e-6)),
                       int(std::ceil(box.height() * pointsPerUnit * vectorScale - 1e-6)));
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return bitmap;
}

std::optional<QByteArray> readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

Image::Image(QImage bitmap, qreal scale, ImageOrientation orientation)
    : m_bitmap(std::move(bitmap))
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1.0)
    , m_orientation(orientation)
{
}

QSizeF Image::size() const
{
    if (!hasBitmap())
        return {};
    const QSizeF stored(m_bitmap.width() / m_scale, m_bitmap.height() / m_scale);
    // Quarter turns swap the sides; e.g. a 300×150 bitmap at scale 3 turned left is 50×100 points.
    return isQuarterTurned(m_orientation) ? stored.transposed() : stored;
}

QImage Image::displayBitmap() const
{
    if (!hasBitmap())
        return {};
    QImage shown;
    switch (m_orientation) {
    case ImageOrientation::up: shown = m_bitmap; break;
    case ImageOrientation::down: shown = m_bitmap.transformed(QTransform().rotate(180)); break;
    case ImageOrientation::left: shown = m_bitmap.transformed(QTransform().rotate(-90)); break;
    case ImageOrientation::right: shown = m_bitmap.transformed(QTransform().rotate(90)); break;
    case ImageOrientation::upMirrored: shown = m_bitmap.mirrored(true, false); break;
    case ImageOrientation::downMirrored: shown = m_bitmap.mirrored(false, true); break;
    case ImageOrientation::leftMirrored: shown = m_bitmap.mirrored(true, false).transformed(QTransform().rotate(-90)); break;
    case ImageOrientation::rightMirrored: shown = m_bitmap.mirrored(true, false).transformed(QTransform().rotate(90)); break;
    }
    // With the device pixel ratio set, painters draw the bitmap at its point size.
    shown.setDevicePixelRatio(m_scale);
    return shown;
}

Image Image::withRenderingMode(RenderingMode mode) const
{
    Image copy = *this;
    copy.m_renderingMode = mode;
    return copy;
}

bool Image::isTemplate() const
{
    // In automatic mode symbols act as templates and assets do not.
    return m_renderingMode == RenderingMode::alwaysTemplate
        || (m_renderingMode == RenderingMode::automatic && m_symbol);
}

Image Image::withTintColor(const QColor& color) const
{
    if (!hasBitmap())
        return *this;
    QImage tinted = displayBitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Resetting the ratio makes the painter work in pixels, so tinted.rect() covers the whole
    // bitmap.
    tinted.setDevicePixelRatio(1.0);
    QPainter painter(&tinted);
    // SourceIn keeps the artwork's alpha and replaces its colour with the fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    // displayBitmap() has already applied the orientation, so the result is upright.
    Image result(tinted, m_scale, ImageOrientation::up);
    result.m_renderingMode = RenderingMode::alwaysOriginal;
    return result;
}

std::optional<Image> Image::named(const QString& name)
{
    ensureResources();
    if (name.isEmpty())
        return std::nullopt;
    // The app's asset folder is searched before the kit's, and within each folder SVG comes before
    // PNG.
    for (const QString& folder : {QStringLiteral(":/assets/"), QStringLiteral(":/kit/assets/")}) {
        if (auto svg = readResource(folder + name + QStringLiteral(".svg"))) {
            if (auto bitmap = renderSvg(*svg, 1.0))
                return Image(*bitmap, vectorScale);
            // An SVG that exists but fails to render ends the search without trying the PNG or the
            // next folder.
            return std::nullopt;
        }
        QImage png(folder + name + QStringLiteral(".png"));
        if (!png.isNull())
            return Image(png, 1.0);
    }
    return std::nullopt;
}

std::optional<Image> Image::systemSymbol(const QString& name, qreal pointSize, SymbolWeight weight)
{
    ensureResources();
    if (name.isEmpty() || !(pointSize > 0) || !std::isfinite(pointSize))
        return std::nullopt;
    auto svg = readResource(QStringLiteral(":/kit/symbols/") + name + QStringLiteral(".svg"));
    if (!svg)
        return std::nullopt;
    // E.g. a point size of 34 renders at 2 points per unit, twice the design size.
    auto bitmap = renderSvg(withStrokeFactor(*svg, strokeFactor(weight)), pointSize / symbolDesignSize);
    if (!bitmap)
        return std::nullopt;
    Image image(*bitmap, vectorScale);
    image.m_symbol = true;
    return image;
}

} // namespace kit
