#pragma once

#include "ExploreMapFakes.h"

#include "core/Subscription.h"

#include <QString>

#include <vector>

namespace apptest {

// One delivery of a test subscription: its time in seconds since 1970 and the ids of its photos.
struct Delivery {
    qint64 time = 0;
    std::vector<qint64> ids;
};

// A photo whose preview is `previewBase` + "/_p/h/<id>.jpg".
core::Photo photo(qint64 id, const QString& previewBase = QStringLiteral("http://127.0.0.1:9"));

// A subscription titled "Test area" holding `deliveries` in their order.
core::Subscription subscriptionWith(const std::vector<Delivery>& deliveries,
                                    const QString& previewBase = QStringLiteral("http://127.0.0.1:9"));

} // namespace apptest
