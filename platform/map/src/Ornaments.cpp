/*
 * These functions paint the map's overlay ornaments (logo, attribution button, scale bar and
 * compass) and the location puck with a QPainter, in view points. paintOrnaments sends the logo,
 * the button and the scale bar through OrnamentSprites, with keys naming their position and
 * contents and with boxes widened for pens and text. The compass turns with the bearing and is
 * drawn directly. Metres are converted to points from the Mercator scale at a latitude.
 * attributionButtonRect is also used by the map's tap handling, so the hit area matches the drawn
 * button.
 */
#include "Ornaments.h"

#include <QCoreApplication>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace map::detail {

namespace {

constexpr double kButtonSize = 22;
const QString kAttributionSign = QStringLiteral("\u00a9");
constexpr double kEarthCircumference = 40075016.686;

QString trMap(const char* text)
{
    return QCoreApplication::translate("map", text);
}

double metresPerPoint(const Transform& transform, double latitude)
{
    // Metres per point shrink with the cosine of the latitude, so at 60° the value is half that at
    // the equator.
    return kEarthCircumference * std::cos(latitude * std::numbers::pi / 180.0) / transform.worldSize();
}

void paintLogo(QPainter& painter, QSizeF size, const Ornament& logo)
{
    // The logo sits in the bottom-left corner, with margins measured from the left edge and the
    // bottom edge.
    const QRectF box(logo.margins.x(), size.height() - logo.margins.y() - kButtonSize, kButtonSize, kButtonSize);
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1.5));
    painter.setBrush(QColor(255, 255, 255, 200));
    // The inset of 1 keeps the 1.5-point pen inside the box.
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    QPainterPath fold;
    fold.moveTo(box.left() + 6, box.bottom() - 7);
    fold.lineTo(box.center().x() - 1, box.top() + 7);
    fold.lineTo(box.center().x() + 2, box.bottom() - 9);
    fold.lineTo(box.right() - 6, box.top() + 8);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(fold);
}

void paintAttributionButton(QPainter& painter, const QRectF& button)
{
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1.5));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(button.adjusted(1, 1, -1, -1));
    painter.drawText(button, Qt::AlignCenter, kAttributionSign);
}

// The rectangle of the scale bar's label.
QRectF scaleLabelRect(QPointF origin)
{
    // The label sits just above the bar, and its width of 200 leaves room for the text.
    return {origin.x() + 3, origin.y() - 16, 200, 14};
}

void paintScaleBar(QPainter& painter, QPointF origin, double points, const QString& label)
{
    painter.setPen(QPen(QColor(0, 0, 0, 180), 2));
    painter.drawLine(origin, origin + QPointF(points, 0));
    painter.drawLine(origin, origin + QPointF(0, -5));
    painter.drawLine(origin + QPointF(points, 0), origin + QPointF(points, -5));
    painter.drawText(scaleLabelRect(origin), Qt::AlignLeft | Qt::AlignVCenter, label);
}

void paintCompass(QPainter& painter, const Transform& transform, const Ornament& compass)
{
    // The compass sits in the top-right corner and is 1.4 times the button size.
    const QRectF box(transform.size().width() - compass.margins.x() - kButtonSize * 1.4, compass.margins.y(),
                     kButtonSize * 1.4, kButtonSize * 1.4);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(box);
    painter.save();
    painter.translate(box.center());
    // Turning by minus the bearing makes the red half point to map north.
    painter.rotate(-transform.bearing());
    const double r = box.width() * 0.38;
    QPolygonF north({QPointF(0, -r), QPointF(r * 0.3, 0), QPointF(-r * 0.3, 0)});
    QPolygonF south({QPointF(0, r), QPointF(r * 0.3, 0), QPointF(-r * 0.3, 0)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0x30, 0x30));
    painter.drawPolygon(north);
    painter.setBrush(QColor(0x60, 0x60, 0x60));
    painter.drawPolygon(south);
    painter.restore();
}

} // namespace

QRectF attributionButtonRect(QSizeF size, const OrnamentOptions& options)
{
    const QPointF m = options.attributionButton.margins;
    // The button sits in the bottom-right corner, with margins measured from the right edge and
    // the bottom edge.
    return {size.width() - m.x() - kButtonSize, size.height() - m.y() - kButtonSize, kButtonSize, kButtonSize};
}

std::pair<double, double> scaleBarLength(const Transform& transform, double maxPoints)
{
    const double perPoint = metresPerPoint(transform, transform.center().latitude);
    // The negated comparison also catches NaN. A zero result makes paintOrnaments skip the bar.
    if (!(perPoint > 0))
        return {0, 0};
    const double most = perPoint * maxPoints;
    // The length rounds down to 5, 2 or 1 times a power of ten. For example, a most of 370 m gives
    // a magnitude of 100; 500 exceeds 370 and 200 fits, so the bar is 200 m long and 200 /
    // perPoint points.
    const double magnitude = std::pow(10.0, std::floor(std::log10(most)));
    double metres = magnitude;
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * magnitude <= most) {
            metres = step * magnitude;
            break;
        }
    }
    return {metres, metres / perPoint};
}

void paintOrnaments(QPainter& painter, const Transform& transform, const OrnamentOptions& options,
                    OrnamentSprites& sprites)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = transform.size();
    // Room for the pens' half widths and the antialiased edges around each ornament.
    const auto bled = [](const QRectF& box) { return box.adjusted(-2, -2, 2, 2); };
    // Positions go into the keys, so a change of margins redraws the sprite.
    const auto point = [](QPointF p) { return QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y()); };
    if (options.logo.visible) {
        const QRectF box(options.logo.margins.x(), size.height() - options.logo.margins.y() - kButtonSize,
                         kButtonSize, kButtonSize);
        sprites.paint(
            painter, QStringLiteral("logo"), point(box.topLeft()), [&] { return bled(box); },
            [&](QPainter& target) { paintLogo(target, size, options.logo); });
    }
    if (options.attributionButton.visible) {
        const QRectF button = attributionButtonRect(size, options);
        const auto box = [&] {
            const QFontMetricsF metrics(painter.font());
            // The box also covers the glyph's bounds in the current font, since the sign may reach
            // past the circle.
            return bled(button.united(metrics.boundingRect(button, Qt::AlignCenter, kAttributionSign)));
        };
        sprites.paint(painter, QStringLiteral("attribution"), point(button.topLeft()), box,
                      [&](QPainter& target) { paintAttributionButton(target, button); });
    }
    if (options.scaleBar.visible) {
        const auto [metres, length] = scaleBarLength(transform, 100);
        // In hundredths of a point, so that a pan along a parallel keeps the bar's image.
        const double points = std::round(length * 100) / 100;
        if (points > 0) {
            const QPointF origin = options.scaleBar.margins + QPointF(0, 16);
            // For example, 2000 m is labelled "2 km" and 500 m is labelled "500 m".
            const QString label = metres >= 1000 ? trMap("%1 km").arg(metres / 1000) : trMap("%1 m").arg(metres);
            const QRectF labelRect = scaleLabelRect(origin);
            const auto box = [&] {
                const QFontMetricsF metrics(painter.font());
                return bled(QRectF(origin + QPointF(0, -5), QSizeF(points, 5))
                                .united(labelRect)
                                .united(metrics.boundingRect(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label)));
            };
            // The key holds everything the bar's drawing depends on besides the font and the pixel
            // ratio: its origin, its length and its label.
            const QString key = point(origin) + QLatin1Char('|') + QString::number(points) + QLatin1Char('|') + label;
            sprites.paint(painter, QStringLiteral("scale"), key, box,
                          [&](QPainter& target) { paintScaleBar(target, origin, points, label); });
        }
    }
    // The compass is only shown while the map is rotated.
    if (options.compass.visible && transform.bearing() != 0)
        paintCompass(painter, transform, options.compass);
    painter.restore();
}

void paintPuck(QPainter& painter, const Transform& transform, const Location& location,
               std::optional<double> screenHeading)
{
    const QPointF at = transform.viewPoint(location.coordinate);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (location.horizontalAccuracy > 0) {
        // The accuracy is turned from metres into points at the location's own latitude. A ring of
        // 8 points or less, no wider than the dot, is not drawn.
        const double radius = location.horizontalAccuracy / metresPerPoint(transform, location.coordinate.latitude);
        if (radius > 8 && radius < 1e5) {
            painter.setPen(QPen(QColor(0x1a, 0x73, 0xe8, 90), 1));
            painter.setBrush(QColor(0x1a, 0x73, 0xe8, 40));
            painter.drawEllipse(at, radius, radius);
        }
    }
    if (screenHeading) {
        painter.save();
        painter.translate(at);
        // Before rotation the pointer points up (negative y), so a heading turns it clockwise on
        // screen.
        painter.rotate(*screenHeading);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1a, 0x73, 0xe8));
        painter.drawPolygon(QPolygonF({QPointF(0, -15), QPointF(6, -6), QPointF(-6, -6)}));
        painter.restore();
    }
    // The dot is drawn last so that it covers the ring and the base of the pointer.
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(QColor(0x1a, 0x73, 0xe8));
    painter.drawEllipse(at, 7, 7);
    painter.restore();
}

} // namespace map::detail
