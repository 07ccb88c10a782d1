#pragma once

#include "base/Result.h"
#include "map/Style.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <memory>

namespace map {

// Fetches a style document from an http(s) address and reads it like Style::parse; its
// GeoJSON data may name the built-in basemap but no local file (DataAccess::BuiltinOnly).
//
// - Made and dropped on the thread of the network access manager; the completion runs
//   there, once, later than the call.
// - The request carries the User-Agent. A reply longer than `maxBytes` fails with
//   StyleTooLarge as soon as it grows past it (the bytes held never much exceed the limit);
//   a transfer that is not done within `timeout`, an HTTP status other than 2xx or a
//   network failure fails with StyleNotLoaded. Redirects to a less safe scheme are refused.
// - The document and its inline GeoJSON are read on a worker thread, so a large one never
//   holds up the calling thread.
// - Dropping the fetch aborts the transfer; its completion is then never called.
class StyleFetch {
public:
    struct Options {
        QByteArray userAgent;
        qint64 maxBytes = Style::kMaxBytes;
        std::chrono::milliseconds timeout{20000};
    };

    StyleFetch(QNetworkAccessManager& network, const QUrl& url, base::Completion<Style> completion);
    StyleFetch(QNetworkAccessManager& network, const QUrl& url, base::Completion<Style> completion, Options options);
    ~StyleFetch();

    StyleFetch(const StyleFetch&) = delete;
    StyleFetch& operator=(const StyleFetch&) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace map
