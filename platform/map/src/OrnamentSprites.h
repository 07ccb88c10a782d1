#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <unordered_map>

namespace map::detail {

// Keeps ornaments drawn once as images and blits them on later frames while they look the
// same: text and antialiased shapes cost far more to draw than to copy. Main thread only.
class OrnamentSprites {
public:
    // Draws what `draw` paints inside the rectangle (view points) that `box` gives, from the
    // image kept under `name`, drawing it anew when `key` (everything the drawing and its
    // rectangle depend on, besides the painter's font and pixel ratio) changed. A painter
    // that scales or rotates is painted on directly.
    void paint(QPainter& painter, const QString& name, const QString& key, const std::function<QRectF()>& box,
               const std::function<void(QPainter&)>& draw);

private:
    struct Sprite {
        QString key;
        QPointF at;
        QImage image;
    };

    std::unordered_map<QString, Sprite> m_sprites;
};

} // namespace map::detail
