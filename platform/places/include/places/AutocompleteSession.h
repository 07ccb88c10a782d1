#pragma once

#include "base/Result.h"
#include "http/RequestHandle.h"
#include "places/PlaceSearch.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace places {

// One search as the user types: asks for predictions once typing pauses for `debounce`, for
// the latest text only, and cancels the question before it, so an older answer never
// replaces a newer one. Every question of a search carries the same session token; asking
// for the picked prediction's details ends the session, and the next question starts a new
// one with a fresh token. Used on the main thread; destroying it cancels what is running.
class AutocompleteSession {
public:
    // The predictions for `query`, or why there are none. Never called for a cancelled question.
    using PredictionsHandler = std::function<void(const QString& query, const base::Result<QList<Prediction>>& result)>;

    static constexpr std::chrono::milliseconds kDefaultDebounce{250};

    explicit AutocompleteSession(std::shared_ptr<PlaceSearch> search, std::chrono::milliseconds debounce = kDefaultDebounce);
    ~AutocompleteSession();
    AutocompleteSession(const AutocompleteSession&) = delete;
    AutocompleteSession& operator=(const AutocompleteSession&) = delete;

    void setPredictionsHandler(PredictionsHandler handler);

    // The text typed so far. Blank text cancels what is pending and reports no predictions at once.
    void setQuery(const QString& text);
    QString query() const { return m_query; }

    // Asks for the details of `prediction`, ending the session; a later pick cancels an earlier
    // one still running. `completion` is not called when the pick is cancelled.
    void select(const Prediction& prediction, base::Completion<Place> completion);

    // The current session's token (made on the first question of a session).
    QString sessionToken() const { return m_sessionToken; }

private:
    struct State;

    void ask();
    void cancelPending();

    std::shared_ptr<PlaceSearch> m_search;
    std::shared_ptr<State> m_state;
    QTimer m_debounce;
    QString m_query;
    QString m_sessionToken;
    std::shared_ptr<http::RequestHandle> m_autocomplete;
    std::shared_ptr<http::RequestHandle> m_details;
};

} // namespace places
