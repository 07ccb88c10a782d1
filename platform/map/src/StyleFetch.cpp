#include "map/StyleFetch.h"

#include "map/Errors.h"
#include "map/StyleLoader.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace map {

// Shared with the reply's handlers, which hold it weakly: a dropped fetch hears nothing.
struct StyleFetch::State {
    QPointer<QNetworkReply> reply;
    base::Completion<Style> completion;
    QByteArray data;
    StyleFetch::Limits limits;
    bool tooLarge = false;
    bool timedOut = false;

    void finish(base::Result<Style> result)
    {
        if (auto done = std::exchange(completion, nullptr))
            done(std::move(result));
    }
};

StyleFetch::StyleFetch(QNetworkAccessManager& network, const QUrl& url, base::Completion<Style> completion)
    : StyleFetch(network, url, std::move(completion), Limits())
{
}

StyleFetch::StyleFetch(QNetworkAccessManager& network, const QUrl& url, base::Completion<Style> completion,
                       Limits limits)
    : m_state(std::make_shared<State>())
{
    m_state->completion = std::move(completion);
    m_state->limits = limits;
    std::weak_ptr<State> weak = m_state;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        QTimer::singleShot(0, &network, [weak] {
            if (auto state = weak.lock())
                state->finish(base::failure(makeError(ErrorCode::UnsupportedAddress)));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = network.get(request);
    m_state->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, reply] {
        auto state = weak.lock();
        if (!state)
            return;
        state->data += reply->read(state->limits.maxBytes + 1 - state->data.size());
        if (state->data.size() > state->limits.maxBytes) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
        reply->deleteLater();
        auto state = weak.lock();
        if (!state)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool failed = reply->error() != QNetworkReply::NoError || status < 200 || status > 299;
        if (!state->tooLarge && reply->isOpen())
            state->data += reply->read(state->limits.maxBytes + 1 - state->data.size());
        if (state->tooLarge || state->data.size() > state->limits.maxBytes)
            return state->finish(base::failure(makeError(ErrorCode::StyleTooLarge)));
        if (state->timedOut)
            return state->finish(base::failure(makeError(
                ErrorCode::StyleNotLoaded, QCoreApplication::translate("map", "no answer within %1 s")
                                               .arg(std::chrono::duration<double>(state->limits.timeout).count()))));
        if (reply->error() != QNetworkReply::NoError && status == 0)
            return state->finish(base::failure(makeError(ErrorCode::StyleNotLoaded, reply->errorString())));
        if (failed)
            return state->finish(base::failure(
                makeError(ErrorCode::StyleNotLoaded, QCoreApplication::translate("map", "HTTP status %1").arg(status))));
        auto style = Style::parse(state->data);
        if (style)
            loadSourceData(*style, DataAccess::BuiltinOnly);
        state->finish(std::move(style));
    });
    QTimer::singleShot(limits.timeout, reply, [weak, reply] {
        if (auto state = weak.lock())
            state->timedOut = true;
        reply->abort();
    });
}

StyleFetch::~StyleFetch()
{
    const QPointer<QNetworkReply> reply = m_state->reply;
    m_state.reset();
    if (reply)
        reply->abort();
}

} // namespace map
