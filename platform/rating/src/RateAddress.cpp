#include "rating/RatingPrompt.h"

namespace rating {

QUrl RatingPrompt::rateAddress() { return webAddress(QUrl(QStringLiteral(YM_RATING_URL))); }

QUrl RatingPrompt::webAddress(const QUrl& address)
{
    const bool web = address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http");
    return web && address.isValid() && !address.host().isEmpty() ? address : QUrl();
}

} // namespace rating
