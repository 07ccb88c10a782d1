#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

namespace map::detail {

// One GET of an http(s) address whose body is held to a size while it streams in: the map's
// style, TileJSON documents and tiles all come through it.
//
// - The request carries the User-Agent; redirects go only to an equally safe scheme, at most 5.
// - The reply's own buffer is bounded too, so a body that never ends costs no more than the
//   limit (and the socket's buffers) before the transfer is cut.
// - `done` runs once on the network access manager's thread, always later than the
//   construction: with the body, or with why there is none. Dropping the fetch aborts the
//   transfer; `done` is then never called, also when the fetch is dropped from within `done`.
class BoundedFetch {
public:
    struct Failure {
        enum class Kind {
            UnsupportedAddress, // not http(s)
            TooLarge,           // the body grew past maxBytes
            Failed,             // a network failure, a status other than 2xx, or the deadline passed
        };
        Kind kind = Kind::Failed;
        // Why a transfer failed, for people: "no answer within 20 s", the network's own words
        // or "HTTP status 404"; empty for the other kinds.
        QString reason;
    };

    struct Options {
        QByteArray userAgent;
        qint64 maxBytes = 1024 * 1024;
        std::chrono::milliseconds timeout{15000};
        // Take a copy from the network access manager's disk cache when it has one.
        bool preferCache = false;
    };

    using Done = std::function<void(std::expected<QByteArray, Failure>)>;

    BoundedFetch(QNetworkAccessManager& network, const QUrl& url, const Options& options, Done done);
    ~BoundedFetch();

    BoundedFetch(const BoundedFetch&) = delete;
    BoundedFetch& operator=(const BoundedFetch&) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace map::detail
