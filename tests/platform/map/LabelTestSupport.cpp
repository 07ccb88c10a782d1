/*
 * Builds labels for the label tests and inspects what a LabelPlacer made of them. pointLabel holds
 * the shared text and font setup, and lineLabel starts from it. boxesOf picks placed boxes by the
 * index of their place() call. painted renders the placer into a fresh image, and inkBounds scans
 * such an image for pixels that differ from the background.
 */
#include "LabelTestSupport.h"

#include <QPainter>

namespace maptest {

map::Label pointLabel(const QString& text, QPointF at)
{
    map::Label label;
    label.text = text;
    label.point = at;
    label.font = QFont(QStringLiteral("Inter"));
    label.font.setPixelSize(14);
    return label;
}

map::Label lineLabel(const QString& text, const QPolygonF& line)
{
    // The point stays at its default because a line label is laid along `line`; only the text and
    // font are taken from pointLabel.
    map::Label label = pointLabel(text, {});
    label.placement = map::SymbolPlacement::Line;
    label.line = line;
    return label;
}

std::vector<map::LabelPlacer::PlacedBox> boxesOf(const map::LabelPlacer& placer, int label)
{
    std::vector<map::LabelPlacer::PlacedBox> boxes;
    for (const auto& box : placer.placedBoxes()) {
        if (box.label == label)
            boxes.push_back(box);
    }
    return boxes;
}

QImage painted(const map::LabelPlacer& placer, QSize size, QColor background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    placer.paint(painter);
    return image;
}

QRect inkBounds(const QImage& image, const QRect& area, QColor background)
{
    QRect bounds;
    // Clipping `area` to the image keeps every image.pixel call in range; an area wholly outside
    // gives an empty loop and a null rectangle.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // On a fully transparent background any pixel with some alpha counts as ink; otherwise
            // only an exact match of the background is skipped, so blended edge pixels count too.
            if (background.alpha() == 0 ? qAlpha(pixel) != 0 : pixel != background.rgba())
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace maptest
