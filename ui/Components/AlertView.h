#pragma once

#include "kit/Image.h"
#include "kit/View.h"

#include <optional>

namespace kit {
class ImageView;
class Label;
class StackView;
} // namespace kit

namespace ui {

// A toast banner: a rounded box with an optional icon and a centred text that wraps to as many
// lines as it needs. Its height follows from its content; its width is given by its placement.
class AlertView : public kit::View {
    Q_OBJECT
public:
    AlertView(std::optional<kit::Image> icon, const QString& text, const QColor& backgroundColor,
              const QColor& borderColor, const QColor& textColor, const QFont& font, QWidget* parent = nullptr);

    kit::Label* label() const { return m_label; }
    kit::ImageView* iconImageView() const { return m_iconImageView; }
    // The row of the icon and the text, made on first use.
    kit::StackView* stackView();

private:
    void setupLayout();
    void setupStyle();

    kit::Label* m_label;
    kit::ImageView* m_iconImageView;
    kit::StackView* m_stackView = nullptr;
};

} // namespace ui
