/*
 * Records every autocomplete and details request as a shared Call and returns a handle that can
 * cancel it; nothing is answered until a test runs the stored completion itself. Each Call owns
 * its handle, but the handle's cancel action reaches the Call only through a weak pointer, so the
 * two never keep each other alive.
 */
#include "FakePlaceSearch.h"

#include "http/Errors.h"

namespace {

// A handle whose cancel delivers Cancelled to the call's completion, as the HTTP client does.
std::shared_ptr<http::RequestHandle> cancellableHandle(const std::shared_ptr<FakePlaceSearch::Call>& call)
{
    // If the Call has already been released, cancelling does nothing.
    return std::make_shared<http::RequestHandle>([weak = std::weak_ptr<FakePlaceSearch::Call>(call)] {
        const auto cancelled = weak.lock();
        if (!cancelled)
            return;
        const base::Error error = http::makeError(http::ErrorCode::Cancelled);
        // std::exchange clears the completion before running it, so a second cancel finds it null
        // and the completion runs at most once this way.
        if (cancelled->predictions)
            std::exchange(cancelled->predictions, nullptr)(base::failure(error));
        if (cancelled->place)
            std::exchange(cancelled->place, nullptr)(base::failure(error));
    });
}

} // namespace

std::shared_ptr<http::RequestHandle> FakePlaceSearch::autocomplete(const QString& input, const QString& sessionToken,
                                                                   base::Completion<QList<places::Prediction>> completion)
{
    // The handle starts null because cancellableHandle needs the finished shared pointer to take
    // its weak reference; the next line fills it in.
    auto call = std::make_shared<Call>(Call{input, sessionToken, nullptr, std::move(completion), nullptr});
    call->handle = cancellableHandle(call);
    autocompleteCalls.append(call);
    return call->handle;
}

std::shared_ptr<http::RequestHandle> FakePlaceSearch::details(const QString& placeId, const QString& sessionToken,
                                                              base::Completion<places::Place> completion)
{
    auto call = std::make_shared<Call>(Call{placeId, sessionToken, nullptr, nullptr, std::move(completion)});
    call->handle = cancellableHandle(call);
    detailsCalls.append(call);
    return call->handle;
}
