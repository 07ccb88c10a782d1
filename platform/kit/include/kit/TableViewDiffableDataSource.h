#pragma once

#include "kit/DiffableDataSourceSnapshot.h"
#include "kit/TableView.h"
#include "kit/TableViewDataSource.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace kit {

// Fills a table view from snapshots: apply() a new snapshot and the table moves from the old one
// to it. Rows are matched by item identifier: cells of items in both stay with their items (and
// keep their heights), new items get cells from the cell provider, cells of items that are gone
// leave. With animated differences the kept cells slide to their new places and new ones fade
// in. Becomes the table's data source; neither owns the other.
template <class Section, class Item, class SectionHash = std::hash<Section>, class ItemHash = std::hash<Item>>
class TableViewDiffableDataSource : public TableViewDataSource {
public:
    using Snapshot = DiffableDataSourceSnapshot<Section, Item, SectionHash, ItemHash>;
    using CellProvider = std::function<TableViewCell*(TableView*, const IndexPath&, const Item&)>;

    TableViewDiffableDataSource(TableView* view, CellProvider cellProvider)
        : m_view(view)
        , m_cellProvider(std::move(cellProvider))
    {
        if (view)
            view->setDataSource(this);
    }
    ~TableViewDiffableDataSource() override
    {
        if (m_view && m_view->dataSource() == this)
            m_view->setDataSource(nullptr);
    }
    TableViewDiffableDataSource(const TableViewDiffableDataSource&) = delete;
    TableViewDiffableDataSource& operator=(const TableViewDiffableDataSource&) = delete;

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

    int numberOfSections(TableView*) const override { return m_snapshot.numberOfSections(); }
    int numberOfRows(TableView*, int section) const override { return int(m_snapshot.itemsInSection(section).size()); }
    TableViewCell* cellForRow(TableView* view, const IndexPath& path) override
    {
        const std::optional<Item> item = m_snapshot.itemAt(path);
        return item && m_cellProvider ? m_cellProvider(view, path, *item) : nullptr;
    }

private:
    QPointer<TableView> m_view;
    CellProvider m_cellProvider;
    Snapshot m_snapshot;
};

} // namespace kit
