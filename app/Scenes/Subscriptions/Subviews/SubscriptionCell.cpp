/*
 * Builds one row of the subscriptions list. The constructor pins the three labels with anchors,
 * styles them and installs the chevron as the accessory. setSubscription stores the value, and
 * configureCell copies its title, count text, date text and chevron visibility into the views. The
 * static formatters need no cell.
 */
#include "app/Scenes/Subscriptions/Subviews/SubscriptionCell.h"

#include "ui/Fonts.h"

#include "kit/Anchors.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/TextMeasurement.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace app {

namespace {

constexpr qreal kMargin = 16;
// The title stops 32 from the trailing edge; the date stops kMargin (16) from it.
constexpr qreal kTitleTrailing = 32;
constexpr qreal kVertical = 8;
constexpr qreal kUnderTitle = 24;

// Returns nullopt when the system symbol is unavailable. Otherwise the symbol is tinted white and
// drawn in its own colours.
std::optional<kit::Image> whiteChevron()
{
    const std::optional<kit::Image> symbol = kit::Image::systemSymbol(QStringLiteral("chevron.right"));
    if (!symbol)
        return std::nullopt;
    return symbol->withTintColor(Qt::white).withRenderingMode(kit::RenderingMode::alwaysOriginal);
}

} // namespace

// m_indicatorView is built from m_indicatorImage. This works because the header declares the image
// first, so it is initialised first.
SubscriptionCell::SubscriptionCell(QWidget* parent)
    : kit::TableViewCell(parent)
    , m_titleLabel(new kit::Label(this))
    , m_dateLabel(new kit::Label(this))
    , m_countLabel(new kit::Label(this))
    , m_indicatorImage(whiteChevron())
    , m_indicatorView(new kit::ImageView(m_indicatorImage))
{
    kit::place(m_titleLabel).leading(kit::leadingOf(this), kMargin).trailing(kit::trailingOf(this), -kTitleTrailing)
        .top(kit::topOf(this), kVertical);
    // The count and the date both sit 24 below the title and 8 above the cell's bottom, so the row
    // grows with a wrapping title.
    kit::place(m_countLabel).leading(kit::leadingOf(this), kMargin).bottom(kit::bottomOf(this), -kVertical)
        .top(kit::bottomOf(m_titleLabel), kUnderTitle);
    kit::place(m_dateLabel).trailing(kit::trailingOf(this), -kMargin).bottom(kit::bottomOf(this), -kVertical)
        .top(kit::bottomOf(m_titleLabel), kUnderTitle);

    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::none);
    setAccessoryView(m_indicatorView);
    m_titleLabel->setFont(kit::fontWithSize(ui::Fonts::regular(), 18));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setNumberOfLines(0);
    for (kit::Label* label : {m_countLabel, m_dateLabel}) {
        label->setFont(kit::fontWithSize(ui::Fonts::regular(), 12));
        label->setTextColor(Qt::white);
        label->setNumberOfLines(1);
    }
}

void SubscriptionCell::setSubscription(std::optional<core::Subscription> subscription)
{
    m_subscription = std::move(subscription);
    configureCell();
}

void SubscriptionCell::configureCell()
{
    // Passing none leaves the previous contents on screen.
    if (!m_subscription)
        return;
    m_titleLabel->setText(m_subscription->title);
    m_countLabel->setText(countText(*m_subscription));
    m_dateLabel->setText(dateText(m_subscription->date));
    m_indicatorView->setVisible(hasNewPhotos(*m_subscription));
}

bool SubscriptionCell::hasNewPhotos(const core::Subscription& subscription)
{
    return subscription.newCount.value_or(0) >= 1;
}

QString SubscriptionCell::countText(const core::Subscription& subscription)
{
    // Counts come from the server: the sum saturates, and the format takes what an int holds.
    qint64 total = 0;
    // On overflow the total saturates toward the sign of newCount. For example, originalCount at
    // the qint64 maximum plus newCount 1 becomes the maximum, and the clamp then shows the int
    // maximum. Normal case: 5 and 3 give "8 photos + 3".
    if (__builtin_add_overflow(subscription.originalCount.value_or(0), subscription.newCount.value_or(0), &total))
        total = subscription.newCount.value_or(0) > 0 ? std::numeric_limits<qint64>::max()
                                                      : std::numeric_limits<qint64>::min();
    const int shown = int(std::clamp<qint64>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Looked up with the count, so a translation may give plural forms (with %d or %n); the
    // English text without a translation is plural unless the count is 1.
    QString format = QCoreApplication::translate("Yestermap", "%d photo", nullptr, shown);
    // Without a translation, translate returns the source text. A count of 1 gives "1 photo"; 0 or
    // 2 give "0 photos" or "2 photos".
    if (format == QLatin1String("%d photo") && shown != 1)
        format = QStringLiteral("%d photos");
    QString text = format.replace(QLatin1String("%d"), QString::number(shown));
    if (hasNewPhotos(subscription))
        text += QStringLiteral(" + ") + QString::number(*subscription.newCount);
    return text;
}

QString SubscriptionCell::dateText(const QDateTime& date)
{
    // The time is converted to local time before formatting with the fixed pattern.
    return QLocale().toString(date.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace app
