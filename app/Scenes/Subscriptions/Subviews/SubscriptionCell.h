#pragma once

#include "core/Subscription.h"
#include "kit/Image.h"
#include "kit/TableViewCell.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace app {

// A row of the subscriptions list: the title (wrapping) on top, the photo count at the bottom
// left, the creation time at the bottom right, and a white chevron on the rows that have new
// photos. Main thread only.
class SubscriptionCell final : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString reuseIdentifier() { return QStringLiteral("SubscriptionCell"); }

    explicit SubscriptionCell(QWidget* parent = nullptr);

    const std::optional<core::Subscription>& subscription() const { return m_subscription; }
    // Shows `subscription` (nothing changes for none).
    void setSubscription(std::optional<core::Subscription> subscription);

    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* dateLabel() const { return m_dateLabel; }
    kit::Label* countLabel() const { return m_countLabel; }
    kit::ImageView* indicatorView() const { return m_indicatorView; }

    // The photo count: all photos in the format "%d photo" ("%d photos" in English unless the
    // count is 1), then " + " and the new ones when there are any.
    static QString countText(const core::Subscription& subscription);
    // The time in the device's time zone and locale, as "dd.MM.yyyy HH:mm".
    static QString dateText(const QDateTime& date);
    // Whether selecting the row opens something.
    static bool hasNewPhotos(const core::Subscription& subscription);

private:
    void configureCell();

    kit::Label* m_titleLabel;
    kit::Label* m_dateLabel;
    kit::Label* m_countLabel;
    std::optional<kit::Image> m_indicatorImage;
    kit::ImageView* m_indicatorView;
    std::optional<core::Subscription> m_subscription;
};

} // namespace app
