/*
 * Builds the rating prompt's view: a dimmed backdrop centring a rounded card with the title, the
 * message and a stack of buttons for rate, optionally later, and decline. Card reports its height
 * for a given width so Backdrop can size and centre it, and both lay out their children by hand.
 * Each button's tap goes to choose, which takes the callback out, dismisses the prompt and passes
 * the choice on once.
 */
#include "PromptController.h"

#include "PromptButton.h"

#include "kit/Label.h"
#include "kit/View.h"
#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace rating::detail {
namespace {

constexpr qreal cardWidth = 270;
constexpr qreal textInset = 16;
constexpr qreal buttonHeight = 44;
// This is indexed by int(Choice), in step with m_buttons.
const QString identifiers[] = {QStringLiteral("ratingPrompt.rate"), QStringLiteral("ratingPrompt.later"),
                               QStringLiteral("ratingPrompt.decline")};

QString appName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    // Falls back to the application name when no display name is set.
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// The dimmed backdrop that centres the card.
class Backdrop : public kit::View {
public:
    explicit Backdrop(kit::View* card)
        : m_card(card)
    {
        setBackgroundColor(QColor(0, 0, 0, 0x66));
        card->setParent(this);
    }

protected:
    void layoutSubviews() override
    {
        // The card is at most 270 wide and keeps 16 clear on each side of a narrow backdrop. For
        // example, a 250-wide backdrop gives a 218-wide card.
        const qreal width = std::min(cardWidth, qreal(this->width()) - 2 * textInset);
        const qreal height = m_card->heightForWidth(int(width));
        kit::setFrame(m_card, QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height));
    }

private:
    kit::View* m_card;
};

// The card: title, message and buttons stacked.
class Card : public kit::View {
public:
    Card()
    {
        setBackgroundColor(QColor(0xF2, 0xF2, 0xF2));
        setCornerRadius(14);
        setClipsToBounds(true);
    }

    kit::Label* title = nullptr;
    kit::Label* message = nullptr;
    std::vector<QWidget*> buttons;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int textWidth = width - int(2 * textInset);
        // This sum must match what layoutSubviews places: 20 at the top, the title, a 4 gap, the
        // message, a 20 gap, then 44 per button.
        return int(20 + title->heightForWidth(textWidth) + 4 + message->heightForWidth(textWidth) + 20
                   + buttons.size() * buttonHeight);
    }

protected:
    void layoutSubviews() override
    {
        const qreal textWidth = width() - 2 * textInset;
        qreal y = 20;
        const qreal titleHeight = title->heightForWidth(int(textWidth));
        kit::setFrame(title, QRectF(textInset, y, textWidth, titleHeight));
        y += titleHeight + 4;
        const qreal messageHeight = message->heightForWidth(int(textWidth));
        kit::setFrame(message, QRectF(textInset, y, textWidth, messageHeight));
        y += messageHeight + 20;
        for (QWidget* button : buttons) {
            kit::setFrame(button, QRectF(0, y, width(), buttonHeight));
            y += buttonHeight;
        }
    }
};

} // namespace

PromptController::PromptController(bool showsLater, std::function<void(Choice)> chosen)
    : m_showsLater(showsLater)
    , m_chosen(std::move(chosen))
{
}

QWidget* PromptController::button(Choice choice) const { return m_buttons[int(choice)]; }

QWidget* PromptController::loadView()
{
    auto* card = new Card();
    card->title = new kit::Label(QCoreApplication::translate("rating", "Rate %1").arg(appName()), card);
    QFont titleFont;
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    card->title->setFont(titleFont);
    card->title->setTextAlignment(Qt::AlignCenter);
    card->title->setNumberOfLines(0);

    card->message = new kit::Label(
        QCoreApplication::translate("rating", "If you enjoy %1, would you take a moment to rate it? Thank you for your support!")
            .arg(appName()),
        card);
    QFont messageFont;
    messageFont.setPixelSize(13);
    card->message->setFont(messageFont);
    card->message->setTextAlignment(Qt::AlignCenter);
    card->message->setNumberOfLines(0);

    auto add = [&](Choice choice, const QString& title, bool preferred) {
        auto* button = new PromptButton(title, preferred, card);
        // The controller is the connection's context, so taps stop reaching choose once it is
        // destroyed.
        connect(button, &kit::Control::touchUpInside, this, [this, choice] { choose(choice); });
        kit::setAccessibilityIdentifier(button, identifiers[int(choice)]);
        m_buttons[int(choice)] = button;
        card->buttons.push_back(button);
    };
    add(Choice::rate, QCoreApplication::translate("rating", "Rate %1").arg(appName()), true);
    // Later is only added when the controller shows it, so the card holds two or three buttons.
    if (m_showsLater)
        add(Choice::later, QCoreApplication::translate("rating", "Remind Me Later"), false);
    add(Choice::decline, QCoreApplication::translate("rating", "No, Thanks"), false);
    // The backdrop becomes the controller's view and takes the card as its child.
    return new Backdrop(card);
}

void PromptController::choose(Choice choice)
{
    if (!m_chosen)
        return;
    // Taking the callback out first means a second tap, or one during dismissal, finds m_chosen
    // empty and returns.
    auto chosen = std::exchange(m_chosen, {});
    dismiss(false);
    chosen(choice);
}

} // namespace rating::detail
