#pragma once

#include "kit/CollectionView.h"
#include "kit/CollectionViewDataSource.h"
#include "kit/DiffableDataSourceSnapshot.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace kit {

// Fills a collection view from snapshots: apply() a new snapshot and the collection view moves
// from the old one to it. Items are matched by identifier: views of items in both stay with their
// items (moving where the items moved), new items get views from the cell provider, views of
// items that are gone leave. With animated differences new ones fade in, moved ones slide and
// removed ones fade out. Becomes the collection view's data source; neither owns the other.
template <class Section, class Item, class SectionHash = std::hash<Section>, class ItemHash = std::hash<Item>>
class DiffableDataSource : public CollectionViewDataSource {
public:
    using Snapshot = DiffableDataSourceSnapshot<Section, Item, SectionHash, ItemHash>;
    using CellProvider = std::function<CollectionViewCell*(CollectionView*, const IndexPath&, const Item&)>;
    using SupplementaryViewProvider = std::function<CollectionReusableView*(CollectionView*, const QString& kind,
                                                                            const IndexPath&)>;

    DiffableDataSource(CollectionView* view, CellProvider cellProvider)
        : m_view(view)
        , m_cellProvider(std::move(cellProvider))
    {
        if (view)
            view->setDataSource(this);
    }
    ~DiffableDataSource() override
    {
        if (m_view && m_view->dataSource() == this)
            m_view->setDataSource(nullptr);
    }
    DiffableDataSource(const DiffableDataSource&) = delete;
    DiffableDataSource& operator=(const DiffableDataSource&) = delete;

    void setSupplementaryViewProvider(SupplementaryViewProvider provider) { m_supplementaryProvider = std::move(provider); }

    const Snapshot& snapshot() const { return m_snapshot; }

    void apply(const Snapshot& snapshot, bool animatingDifferences = true)
    {
        const Snapshot old = std::exchange(m_snapshot, snapshot);
        if (!m_view)
            return;
        m_view->performUpdates(
            [&old, this](const IndexPath& path) { return old.indexPathIn(m_snapshot, path); },
            animatingDifferences);
    }

    std::optional<Item> itemIdentifier(const IndexPath& path) const { return m_snapshot.itemAt(path); }
    std::optional<IndexPath> indexPath(const Item& item) const { return m_snapshot.indexPathOfItem(item); }

    int numberOfSections(CollectionView*) const override { return m_snapshot.numberOfSections(); }
    int numberOfItems(CollectionView*, int section) const override
    {
        return int(m_snapshot.itemsInSection(section).size());
    }
    CollectionViewCell* cellForItem(CollectionView* view, const IndexPath& path) override
    {
        const std::optional<Item> item = m_snapshot.itemAt(path);
        return item && m_cellProvider ? m_cellProvider(view, path, *item) : nullptr;
    }
    CollectionReusableView* supplementaryView(CollectionView* view, const QString& kind, const IndexPath& path) override
    {
        return m_supplementaryProvider ? m_supplementaryProvider(view, kind, path) : nullptr;
    }

private:
    QPointer<CollectionView> m_view;
    CellProvider m_cellProvider;
    SupplementaryViewProvider m_supplementaryProvider;
    Snapshot m_snapshot;
};

} // namespace kit
