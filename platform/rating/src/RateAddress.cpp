/*
 * Checks a rating address before it is opened and returns an empty URL for any address it refuses.
 */
#include "rating/RatingPrompt.h"

#include <QHostAddress>

namespace rating {

QUrl RatingPrompt::rateAddress() { return webAddress(QUrl(QStringLiteral(YM_RATING_URL))); }

QUrl RatingPrompt::webAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return {};
    if (address.scheme() == QLatin1String("https"))
        return address;
    const bool loopback = address.host() == QLatin1String("localhost") || QHostAddress(address.host()).isLoopback();
    return address.scheme() == QLatin1String("http") && loopback ? address : QUrl();
}

} // namespace rating
