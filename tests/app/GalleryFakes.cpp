/*
 * Records favourite and save requests with their completions instead of acting on them, so a test
 * decides when each finishes.
 */
#include "GalleryFakes.h"

namespace apptest {

void FakeFavoritesProvider::addFavorite(const core::Photo& photo, base::Completion<void> completion)
{
    // Calls are kept in order; ids is left to the test.
    calls.push_back({true, photo, std::move(completion)});
}

void FakeFavoritesProvider::removeFavorite(const core::Photo& photo, base::Completion<void> completion)
{
    calls.push_back({false, photo, std::move(completion)});
}

void FakeLibraryProcessor::savePhoto(const core::Photo& photo, base::Completion<void> completion)
{
    // Locked because completions may be taken from another thread.
    std::lock_guard lock(m_mutex);
    saved.push_back(photo);
    m_completions.push_back(std::move(completion));
}

// Last in, first out; returns an empty completion when none is pending.
base::Completion<void> FakeLibraryProcessor::takeCompletion()
{
    std::lock_guard lock(m_mutex);
    if (m_completions.empty())
        return {};
    base::Completion<void> completion = std::move(m_completions.back());
    m_completions.pop_back();
    return completion;
}

} // namespace apptest
