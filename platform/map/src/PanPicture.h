#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace map::detail {

// What a frame's tiles show, besides where: see PanPicture.
struct PanKey {
    QSizeF size;
    double zoom = 0;
    qreal ratio = 1;
    // Counts of layer rebuilds and of tiles drawn.
    qint64 layers = 0;
    qint64 tiles = 0;
    bool operator==(const PanKey&) const = default;
};

// The map's layers composed once into a picture of the view and shown again, moved, while the
// view pans: a pan frame is then one blit and the thin strips the pan uncovered, drawn from the
// tiles as before.
//
// A picture is only kept where moving it gives the very pixels composing would: tiles drawn
// unscaled and upright (a whole zoom, no bearing), a fully opaque picture, and a pan by whole
// device pixels that moves every tile edge by the same whole points. Anything that changes what
// the tiles show (another zoom, size, pixel ratio, style, a tile drawn anew) has another key
// and drops it. A picture is made on the second frame in a row with the same key, so
// that zooming, which changes the key every frame, never pays for one.
class PanPicture {
public:
    using Key = PanKey;

    // Whether views of `key` and `origin` (the view point of the world's north-west corner)
    // may be kept at all.
    static bool eligible(const Key& key, QPointF origin);

    // Where the kept picture goes, in view points, to show the view of `key` and `origin`.
    std::optional<QPoint> shift(const Key& key, QPointF origin) const;
    // Whether the frame of `key` should make a picture (a second frame in a row of its key).
    bool wanted(const Key& key) const { return m_lastFrame && *m_lastFrame == key; }
    void keep(const Key& key, QPointF origin, QImage picture);
    const QImage& picture() const { return m_picture; }
    // Called after every frame, with the key it was drawn with (none: not eligible).
    void endFrame(const std::optional<Key>& key);

private:
    std::optional<Key> m_lastFrame;
    std::optional<Key> m_key;
    QPointF m_origin;
    QImage m_picture;
};

} // namespace map::detail
