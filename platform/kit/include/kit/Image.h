#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kit {

// How the stored bitmap is turned for display (as a camera records it).
enum class ImageOrientation { up, down, left, right, upMirrored, downMirrored, leftMirrored, rightMirrored };

// Whether an image view paints the image in its own colours or as a shape in its tint colour.
enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

enum class SymbolWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// An image value: a bitmap (which may be absent), the scale of that bitmap (pixels per point)
// and its orientation. Cheap to copy (the bitmap is shared).
class Image {
public:
    Image() = default;
    explicit Image(QImage bitmap, qreal scale = 1.0, ImageOrientation orientation = ImageOrientation::up);

    bool hasBitmap() const { return !m_bitmap.isNull(); }
    const QImage& bitmap() const { return m_bitmap; }
    qreal scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }

    // The size in points as displayed: the bitmap's size divided by the scale, width and height
    // swapped for a quarter-turned orientation. Zero without a bitmap.
    QSizeF size() const;

    // The bitmap turned upright for display (device pixel ratio = scale).
    QImage displayBitmap() const;

    RenderingMode renderingMode() const { return m_renderingMode; }
    Image withRenderingMode(RenderingMode mode) const;
    // True when an image view tints it: template mode, or automatic for a symbol.
    bool isTemplate() const;

    // The same shape filled with `color`, drawn in its own colours from then on.
    Image withTintColor(const QColor& color) const;

    // An image of the app's assets (":/assets/<name>.svg|png", then the kit's own assets) at its
    // own size; none when there is no such asset.
    static std::optional<Image> named(const QString& name);

    // A symbol of the kit's symbol set at a point size (the symbols are drawn for 17 points)
    // and weight; none for an unknown name.
    static std::optional<Image> systemSymbol(const QString& name, qreal pointSize = 17,
                                             SymbolWeight weight = SymbolWeight::regular);

    friend bool operator==(const Image& a, const Image& b)
    {
        return a.m_scale == b.m_scale && a.m_orientation == b.m_orientation && a.m_renderingMode == b.m_renderingMode
            && a.m_symbol == b.m_symbol && a.m_bitmap.cacheKey() == b.m_bitmap.cacheKey();
    }

private:
    QImage m_bitmap;
    qreal m_scale = 1.0;
    ImageOrientation m_orientation = ImageOrientation::up;
    RenderingMode m_renderingMode = RenderingMode::automatic;
    bool m_symbol = false;
};

} // namespace kit
