// The subscription list that "getSubscriptionsByToken" and "deleteSubscriptionAndRequest"
// return, read as the subscriptions service reads a function's result.

#include "FuzzTarget.h"

#include "core/SubscriptionListResponse.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    const auto response = core::SubscriptionListResponse::decode(document.object());
    if (response) {
        for (const core::Subscription& subscription : response->subscriptions)
            (void)qHash(subscription);
    }
    return 0;
}
