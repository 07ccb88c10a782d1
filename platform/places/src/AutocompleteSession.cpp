/*
 * Runs one typing session against a PlaceSearch. setQuery restarts a single-shot timer whose
 * timeout calls ask; select asks for details and clears the session token. Running calls share
 * State with the session only through weak pointers. The question and pick counters in State let
 * each completion check that it is still the latest before it reaches the handler or its
 * completion.
 */
#include "places/AutocompleteSession.h"

#include "dispatch/ThreadChecks.h"
#include "http/Errors.h"
#include "places/SessionToken.h"

namespace places {

// What the completions of running calls may still reach after the session is gone.
struct AutocompleteSession::State {
    // Kept in State, not in the session, so completions reach it only while the session is alive.
    PredictionsHandler handler;
    quint64 question = 0; // the latest question; answers to others are dropped
    quint64 pick = 0;     // the latest pick
};

AutocompleteSession::AutocompleteSession(std::shared_ptr<PlaceSearch> search, std::chrono::milliseconds debounce)
    : m_search(std::move(search)), m_state(std::make_shared<State>())
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounce);
    // Restarting the single-shot timer on every edit means ask runs only once edits stop for the
    // debounce interval.
    QObject::connect(&m_debounce, &QTimer::timeout, [this] { ask(); });
}

AutocompleteSession::~AutocompleteSession()
{
    // State goes first, so any completion run while cancelling finds nothing to call.
    m_state.reset();
    cancelPending();
    if (m_details)
        m_details->cancel();
}

void AutocompleteSession::setPredictionsHandler(PredictionsHandler handler)
{
    m_state->handler = std::move(handler);
}

void AutocompleteSession::setQuery(const QString& text)
{
    YM_ASSERT_MAIN_THREAD();
    // Text made only of spaces counts as blank.
    m_query = text.trimmed();
    cancelPending();
    if (m_query.isEmpty()) {
        if (m_state->handler)
            m_state->handler(m_query, QList<Prediction>{});
        return;
    }
    m_debounce.start();
}

void AutocompleteSession::cancelPending()
{
    m_debounce.stop();
    if (m_state)
        ++m_state->question;
    if (auto running = std::exchange(m_autocomplete, nullptr))
        running->cancel();
}

void AutocompleteSession::ask()
{
    if (m_sessionToken.isEmpty())
        m_sessionToken = makeSessionToken();
    // setQuery raises question to 5 and ask makes it 6; a later edit raises it to 7, so the answer
    // tagged 6 is dropped.
    const quint64 question = ++m_state->question;
    const QString query = m_query;
    m_autocomplete = m_search->autocomplete(
        query, m_sessionToken,
        [weak = std::weak_ptr<State>(m_state), question, query](base::Result<QList<Prediction>> result) {
            const auto state = weak.lock();
            // Stale answers and cancellations are dropped without a word; other failures reach the
            // handler.
            if (!state || state->question != question || (!result && http::isCancelled(result.error())))
                return;
            if (state->handler)
                state->handler(query, result);
        });
}

void AutocompleteSession::select(const Prediction& prediction, base::Completion<Place> completion)
{
    YM_ASSERT_MAIN_THREAD();
    // Pending predictions are cancelled so the list cannot change after a pick.
    cancelPending();
    if (auto running = std::exchange(m_details, nullptr))
        running->cancel();
    const quint64 pick = ++m_state->pick;
    // The details call ends the session whether it succeeds or not.
    const QString token = std::exchange(m_sessionToken, QString());
    m_details = m_search->details(prediction.placeId, token,
                                  [weak = std::weak_ptr<State>(m_state), pick, completion = std::move(completion)](base::Result<Place> result) {
                                      const auto state = weak.lock();
                                      if (!state || state->pick != pick || (!result && http::isCancelled(result.error())))
                                          return;
                                      completion(std::move(result));
                                  });
}

} // namespace places
