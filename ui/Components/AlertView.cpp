/*
 * Builds a toast banner out of a horizontal stack holding an optional icon and a wrapping label,
 * with a background, a one-point border and rounded, clipped corners. The stack is made on first
 * use by `stackView`. The constructor sets content and colours first and then calls `setupLayout`
 * and `setupStyle`, both of which go through that stack.
 */
#include "ui/Components/AlertView.h"

#include "kit/Anchors.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/StackView.h"

namespace ui {

AlertView::AlertView(std::optional<kit::Image> icon, const QString& text, const QColor& backgroundColor,
                     const QColor& borderColor, const QColor& textColor, const QFont& font, QWidget* parent)
    : kit::View(parent)
    , m_label(new kit::Label())
    , m_iconImageView(new kit::ImageView(icon))
{
    // Without an icon the image view is hidden, so only the text shows.
    m_iconImageView->setHidden(!icon.has_value());
    m_label->setTextColor(textColor);
    m_label->setFont(font);
    m_label->setText(text);

    setBackgroundColor(backgroundColor);
    setBorderColor(borderColor);
    setBorderWidth(1);

    // The label and the icon view already exist here, because stackView adds both to the row it
    // makes.
    setupLayout();
    setupStyle();
}

kit::StackView* AlertView::stackView()
{
    // The stack is made only once, and later calls return the same one.
    if (!m_stackView) {
        m_stackView = new kit::StackView(Qt::Horizontal, this);
        m_stackView->addArrangedSubview(m_iconImageView);
        m_stackView->addArrangedSubview(m_label);
    }
    return m_stackView;
}

void AlertView::setupLayout()
{
    // The text is inset 16 points left and right and 8 points top and bottom, so the banner's
    // height follows its content.
    kit::place(stackView()).edges(this, QMarginsF(16, 8, 16, 8));
    m_iconImageView->setFixedSize(20, 20);
}

void AlertView::setupStyle()
{
    // Clipping keeps the content inside the rounded corners.
    setClipsToBounds(true);
    setCornerRadius(7);
    stackView()->setSpacing(8);
    stackView()->setAlignment(kit::StackAlignment::center);
    // Zero lines lets the text wrap to as many lines as it needs.
    m_label->setNumberOfLines(0);
    m_label->setTextAlignment(Qt::AlignHCenter);
    // One accessibility element: the banner speaks its text.
    setAccessibleName(m_label->text());
}

} // namespace ui
