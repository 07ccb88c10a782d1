#pragma once

#include "kit/Control.h"
#include "kit/Image.h"

#include <optional>

namespace kit {

// A button showing an image (a symbol, typically) in its tint colour, dimmed while pressed.
// Its action is the touchUpInside() signal. Its size hint is the image's size.
class Button : public Control {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(std::optional<Image> image, QWidget* parent = nullptr);

    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image);

    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    std::optional<Image> m_image;
    QColor m_tintColor;
};

} // namespace kit
