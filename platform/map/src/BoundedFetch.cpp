/*
 * Runs one bounded GET: the constructor checks the scheme, starts the request and wires three
 * handlers, one draining each chunk into a buffer capped one byte past the limit, one sorting the
 * finished reply into a body or a failure, and a single-shot timer that aborts at the deadline.
 * Every handler holds the shared State only weakly, so once the BoundedFetch is destroyed they
 * find nothing and never call done. State::finish clears done before calling it, which makes a
 * second outcome a no-op.
 */
#include "BoundedFetch.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace map::detail {

namespace {

// How far the network thread reads ahead of us: enough for throughput, small against the limits.
constexpr qint64 kReadAhead = 256 * 1024;

} // namespace

// Shared with the reply's handlers, which hold it weakly: a dropped fetch hears nothing.
struct BoundedFetch::State {
    QPointer<QNetworkReply> reply;
    Done done;
    QByteArray data;
    qint64 maxBytes = 0;
    std::chrono::milliseconds timeout{0};
    bool tooLarge = false;
    bool timedOut = false;

    // Takes what the reply holds, up to one byte past the limit; false once past it.
    bool drain(QNetworkReply& from)
    {
        if (!tooLarge && from.isOpen())
            data += from.read(maxBytes + 1 - data.size());
        tooLarge = tooLarge || data.size() > maxBytes;
        return !tooLarge;
    }

    void finish(std::expected<QByteArray, Failure> result)
    {
        // Clearing done before the call means a later finish, including one reached from inside
        // the handler, does nothing.
        if (auto handler = std::exchange(done, nullptr))
            handler(std::move(result));
    }
};

BoundedFetch::BoundedFetch(QNetworkAccessManager& network, const QUrl& url, const Options& options, Done done)
    : m_state(std::make_shared<State>())
{
    m_state->done = std::move(done);
    // A negative limit becomes 0, so any nonempty body is too large.
    m_state->maxBytes = std::max<qint64>(0, options.maxBytes);
    m_state->timeout = options.timeout;
    std::weak_ptr<State> weak = m_state;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // A zero-delay timer keeps the failure later than the constructor; with the manager as
        // context, the timer is dropped if the manager goes first.
        QTimer::singleShot(0, &network, [weak] {
            if (auto state = weak.lock())
                state->finish(std::unexpected(Failure{Failure::Kind::UnsupportedAddress, {}}));
        });
        return;
    }
    QNetworkRequest request(url);
    if (!options.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         options.preferCache ? QNetworkRequest::PreferCache : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = network.get(request);
    // The reply buffers at most the limit plus one byte, or kReadAhead when that is smaller.
    reply->setReadBufferSize(std::min(m_state->maxBytes + 1, kReadAhead));
    m_state->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, reply] {
        auto state = weak.lock();
        // Aborting ends the transfer, and the finished handler then reports TooLarge.
        if (state && !state->drain(*reply))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
        // Scheduled before the state check so the reply is freed even after the fetch is gone.
        reply->deleteLater();
        auto state = weak.lock();
        if (!state)
            return;
        // Status is 0 when no HTTP answer arrived.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool failed = reply->error() != QNetworkReply::NoError || status < 200 || status > 299;
        const auto fail = [&](const QString& reason) {
            state->finish(std::unexpected(Failure{Failure::Kind::Failed, reason}));
        };
        // A final drain picks up bytes left unread. Overflow is checked first, so an abort caused
        // by size reports TooLarge rather than the abort's error; the deadline is checked next
        // because the timer's abort would otherwise appear as a plain network error.
        if (!state->drain(*reply))
            return state->finish(std::unexpected(Failure{Failure::Kind::TooLarge, {}}));
        if (state->timedOut)
            return fail(QCoreApplication::translate("map", "no answer within %1 s")
                            .arg(std::chrono::duration<double>(state->timeout).count()));
        if (reply->error() != QNetworkReply::NoError && status == 0)
            return fail(reply->errorString());
        if (failed)
            return fail(QCoreApplication::translate("map", "HTTP status %1").arg(status));
        state->finish(std::move(state->data));
    });
    // With the reply as context the timer dies with the reply, so it cannot fire on a deleted one.
    QTimer::singleShot(options.timeout, reply, [weak, reply] {
        if (auto state = weak.lock())
            state->timedOut = true;
        reply->abort();
    });
}

BoundedFetch::~BoundedFetch()
{
    // The pointer is copied and the state dropped before aborting, so handlers run by the abort
    // find no state and done is never called.
    const QPointer<QNetworkReply> reply = m_state->reply;
    m_state.reset();
    if (reply)
        reply->abort();
}

} // namespace map::detail
