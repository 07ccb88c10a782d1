#include "map/StyleFetch.h"

#include "BoundedFetch.h"
#include "PostTarget.h"
#include "map/Errors.h"
#include "map/StyleLoader.h"

#include <QThreadPool>

namespace map {

namespace {

// Styles are read one at a time: reading a document of the largest size allowed takes about
// ten times its size while it lasts, and the maps of a program often load the same style at once.
QThreadPool& readers()
{
    struct Readers : QThreadPool {
        Readers() { setMaxThreadCount(1); }
    };
    static Readers pool;
    return pool;
}

} // namespace

struct StyleFetch::State {
    // Read documents come back through it; detached when the fetch is dropped.
    std::shared_ptr<detail::PostTarget> target;
    std::unique_ptr<detail::BoundedFetch> transfer;
    base::Completion<Style> completion;

    void finish(base::Result<Style> result)
    {
        if (auto done = std::exchange(completion, nullptr))
            done(std::move(result));
    }
};

StyleFetch::StyleFetch(QNetworkAccessManager& network, const QUrl& url, base::Completion<Style> completion)
    : StyleFetch(network, url, std::move(completion), Options())
{
}

StyleFetch::StyleFetch(QNetworkAccessManager& network, const QUrl& url, base::Completion<Style> completion,
                       Options options)
    : m_state(std::make_shared<State>())
{
    m_state->completion = std::move(completion);
    m_state->target = std::make_shared<detail::PostTarget>(&network);
    std::weak_ptr<State> weak = m_state;
    const detail::BoundedFetch::Options fetch{
        .userAgent = options.userAgent, .maxBytes = options.maxBytes, .timeout = options.timeout};
    m_state->transfer = std::make_unique<detail::BoundedFetch>(network, url, fetch, [weak](auto body) {
        auto state = weak.lock();
        if (!state)
            return;
        using Kind = detail::BoundedFetch::Failure::Kind;
        if (!body) {
            switch (body.error().kind) {
            case Kind::UnsupportedAddress:
                return state->finish(base::failure(makeError(ErrorCode::UnsupportedAddress)));
            case Kind::TooLarge:
                return state->finish(base::failure(makeError(ErrorCode::StyleTooLarge)));
            case Kind::Failed:
                break;
            }
            return state->finish(base::failure(makeError(ErrorCode::StyleNotLoaded, body.error().reason)));
        }
        readers().start([weak, target = state->target, document = std::move(*body)] {
            auto style = Style::parse(document);
            if (style)
                loadSourceData(*style, DataAccess::BuiltinOnly);
            target->post([weak, style = std::make_shared<base::Result<Style>>(std::move(style))]() mutable {
                if (auto alive = weak.lock())
                    alive->finish(std::move(*style));
            });
        });
    });
}

StyleFetch::~StyleFetch()
{
    m_state->target->detach();
    m_state->transfer.reset();
}

} // namespace map
