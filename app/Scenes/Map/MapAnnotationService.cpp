#include "app/Scenes/Map/MapAnnotationService.h"

#include "core/TextWidth.h"
#include "kit/TextMeasurement.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <QImage>
#include <QPainter>
#include <QStringBuilder>

#include <cmath>
#include <utility>

namespace app {
namespace {

constexpr qreal kPhotoSide = 19;
constexpr QPointF kArrowOrigin{4, 6}; // centres the 11 x 7 arrow on the disc
constexpr qreal kClusterFontSize = 13;
constexpr qreal kClusterPadding = 20; // added to the count's width; also twice the ring's width
constexpr qreal kRingWidth = 10;
constexpr qint64 kFirstRingedCount = 101;

// The middle of the photo's years, truncated toward zero (1900 and 1905 give 1902).
qint64 middleYear(const core::Photo& photo)
{
    return (qint64(photo.yearFrom) + photo.yearTo) / 2;
}

// Clockwise turn, in degrees, that points an upward arrow in the direction of the shot.
qreal rotationDegrees(core::ShotDirection direction)
{
    using enum core::ShotDirection;
    switch (direction) {
    case unknown:
    case north: return 0;
    case northEast: return 45;
    case east: return 90;
    case eastSouth: return 135;
    case south: return 180;
    case southWest: return -135;
    case west: return -90;
    case northWest: return -45;
    }
    return 0;
}

// A transparent square of `side` points at `scale` pixels per point, drawn by `draw` in points
// with the origin at the top left. An empty image when no bitmap of that size can be made.
template <class Draw>
kit::Image drawSquare(qreal side, qreal scale, Draw&& draw)
{
    const int pixels = int(std::ceil(side * scale - 1e-9));
    QImage bitmap(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::transparent);
    bitmap.setDevicePixelRatio(scale);
    {
        QPainter painter(&bitmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        std::forward<Draw>(draw)(painter);
    }
    return kit::Image(std::move(bitmap), scale);
}

void fillCircle(QPainter& painter, const QRectF& bounds, const QColor& color)
{
    painter.setBrush(color);
    painter.drawEllipse(bounds);
}

// "IdealistSans" by name; the font database substitutes the system font when it is missing.
QFont clusterFont()
{
    return kit::fontWithSize(QFont(ui::Fonts::familyName()), kClusterFontSize);
}

} // namespace

MapAnnotationService::MapAnnotationService(std::shared_ptr<core::SettingsProviderLayer> settingsLayer, qreal scale)
    : m_settingsLayer(std::move(settingsLayer))
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1.0)
    , m_arrow(kit::Image::named(QStringLiteral("annotationPhotoArrow")))
{
}

QString MapAnnotationService::markerKey(const core::Photo& photo) const
{
    return QString::number(middleYear(photo)) % u'_' % core::text(photo.direction);
}

QString MapAnnotationService::clusterMarkerKey(const core::Cluster& cluster) const
{
    return QString::number(cluster.count);
}

kit::Image MapAnnotationService::photoMarkerImage(const core::Photo& photo)
{
    return cached(markerKey(photo), [&] {
        const QColor fill
            = ui::Colors::colorForYear(middleYear(photo), m_settingsLayer->firstYear(), m_settingsLayer->lastYear());
        return drawPhotoMarker(photo.direction, fill);
    });
}

kit::Image MapAnnotationService::inactivePhotoMarkerImage(const core::Photo& photo)
{
    return drawPhotoMarker(photo.direction, ui::Colors::lightGray());
}

kit::Image MapAnnotationService::clusterMarkerImage(const core::Cluster& cluster)
{
    const QString key = clusterMarkerKey(cluster);
    return cached(key, [&] { return drawClusterMarker(cluster.count, key); });
}

kit::Image MapAnnotationService::cached(const QString& key, const auto& draw)
{
    if (const auto found = m_cache.find(key); found != m_cache.end())
        return found->second;
    kit::Image image = draw();
    if (image.hasBitmap())
        m_cache.emplace(key, image);
    return image;
}

kit::Image MapAnnotationService::drawPhotoMarker(core::ShotDirection direction, const QColor& fill) const
{
    return drawSquare(kPhotoSide, m_scale, [&](QPainter& painter) {
        const QPointF centre(kPhotoSide / 2, kPhotoSide / 2);
        painter.translate(centre);
        painter.rotate(rotationDegrees(direction));
        painter.translate(-centre);
        fillCircle(painter, QRectF(0, 0, kPhotoSide, kPhotoSide), fill);
        if (direction != core::ShotDirection::unknown && m_arrow)
            painter.drawImage(QRectF(kArrowOrigin, m_arrow->size()), m_arrow->displayBitmap());
    });
}

kit::Image MapAnnotationService::drawClusterMarker(qint64 count, const QString& text) const
{
    const QFont font = clusterFont();
    const qreal side = core::width(text, kClusterFontSize, font) + kClusterPadding;
    return drawSquare(side, m_scale, [&](QPainter& painter) {
        const QRectF bounds(0, 0, side, side);
        if (count < kFirstRingedCount) {
            fillCircle(painter, bounds, ui::Colors::darkRed());
        } else {
            fillCircle(painter, bounds, ui::Colors::translucentBrown());
            fillCircle(painter, bounds.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth), ui::Colors::darkRed());
        }
        // A line of the 13-point font, its top this far down, sits in the vertical middle.
        painter.translate(0, side * 0.5 - kClusterFontSize / 2);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(bounds, Qt::AlignHCenter | Qt::AlignTop, text);
    });
}

} // namespace app
