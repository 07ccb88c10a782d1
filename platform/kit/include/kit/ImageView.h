#pragma once

#include "kit/Image.h"
#include "kit/View.h"

#include <optional>

namespace kit {

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

// Shows an image (or nothing). Template images (symbols, unless made original) are painted as a
// shape in the tint colour. Its size hint is the image's size in points.
class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(std::optional<Image> image, QWidget* parent = nullptr);

    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image);

    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);

    // Where the image is drawn inside the bounds under the content mode.
    QRectF imageRect() const;

    QSize sizeHint() const override;

signals:
    void imageChanged();

protected:
    void paintContent(QPainter& painter) override;

private:
    std::optional<Image> m_image;
    ContentMode m_contentMode = ContentMode::scaleToFill;
    QColor m_tintColor;
};

// The default tint of kit controls and image views.
QColor defaultTintColor();

// Draws `image` into `target` (points), tinted with `tint` when it is a template image.
void drawImage(QPainter& painter, const Image& image, const QRectF& target, const QColor& tint);

} // namespace kit
