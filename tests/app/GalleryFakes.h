#pragma once

#include "core/FavoritesProviderLayer.h"
#include "core/LibraryProcessorLayer.h"
#include "reactive/BehaviorSubject.h"

#include <QSet>

#include <mutex>
#include <vector>

namespace apptest {

// Keeps the favourite ids in memory and each call's completion; the test answers. `isFavorite`
// reads `ids`.
class FakeFavoritesProvider final : public core::FavoritesProviderLayer {
public:
    struct Call {
        bool add = true;
        core::Photo photo;
        base::Completion<void> completion;
    };

    rx::Observable<QList<core::Photo>> listObserver() const override { return m_list.asObservable(); }
    QList<core::Photo> list() const override { return m_list.value(); }
    bool isFavorite(qint64 id) override { return ids.contains(id); }
    void addFavorite(const core::Photo& photo, base::Completion<void> completion) override;
    void removeFavorite(const core::Photo& photo, base::Completion<void> completion) override;

    QSet<qint64> ids;
    std::vector<Call> calls;

private:
    rx::BehaviorSubject<QList<core::Photo>> m_list{{}};
};

// Keeps each save's photo and completion; the test answers, from any thread.
class FakeLibraryProcessor final : public core::LibraryProcessorLayer {
public:
    void savePhoto(const core::Photo& photo, base::Completion<void> completion) override;

    // The completion of the latest save, taken out of the fake.
    base::Completion<void> takeCompletion();
    std::vector<core::Photo> saved;

private:
    std::mutex m_mutex;
    std::vector<base::Completion<void>> m_completions;
};

} // namespace apptest
