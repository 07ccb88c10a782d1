#pragma once

#include "kit/Control.h"
#include "kit/Image.h"

#include <optional>

namespace kit {

// A button showing an image (a symbol, typically) or else a title, in its tint colour, dimmed
// while pressed. Its action is the touchUpInside() signal. Its size hint is the image's size, or
// the title's with a margin on each side.
class Button : public Control {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(std::optional<Image> image, QWidget* parent = nullptr);

    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image);

    // Shown when there is no image, in the button's font.
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    std::optional<Image> m_image;
    QString m_title;
    QColor m_tintColor;
};

} // namespace kit
