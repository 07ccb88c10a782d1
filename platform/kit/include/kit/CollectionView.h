#pragma once

#include "kit/CollectionViewCell.h"
#include "kit/CollectionViewLayout.h"
#include "kit/ReusePool.h"
#include "kit/ScrollView.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kit {

class CollectionViewDataSource;
class CollectionViewDelegate;

enum class ScrollPosition { centeredHorizontally, centeredVertically };

// A scroll view that shows the items of a data source where a layout places them.
//
// - Only the elements (cells and supplementary views) whose frame, transformed, meets the bounds
//   have views; the others' views go back to a queue per reuse identifier and are handed out again
//   by dequeue...() after their prepareForReuse(). Views are made by the factories registered for
//   their reuse identifiers.
// - After every change of the offset or the size the layout is asked for the elements of the
//   visible rectangle (and recomputed first when it was invalidated or asks for it on a change of
//   the bounds); each view gets its frame, alpha and stacking by z-index, then its
//   applyLayoutAttributes().
// - A tap on a cell selects its item when the delegate allows it.
// - Layout changes made inside kit::animate() move the views with the animation; views that
//   appear then fade in, views that disappear fade out or move away before they are reused.
//
// Main thread only.
class CollectionView : public ScrollView {
    Q_OBJECT
public:
    // How long the animated changes of performUpdates() take.
    static constexpr std::chrono::milliseconds updateAnimationDuration{300};

    using CellFactory = std::function<CollectionViewCell*()>;
    using SupplementaryViewFactory = std::function<CollectionReusableView*()>;

    // Takes `layout` (it becomes the layout's parent).
    explicit CollectionView(CollectionViewLayout* layout, QWidget* parent = nullptr);
    ~CollectionView() override;

    CollectionViewLayout* collectionViewLayout() const { return m_layout; }

    // Not owned; each must outlive the collection view or be cleared first. The delegate also gets
    // the scroll view's reports; set it here, not through ScrollView::setDelegate().
    CollectionViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource* source);
    CollectionViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(CollectionViewDelegate* delegate);

    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    template <class Cell>
    void registerCell(const QString& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return new Cell(); });
    }
    void registerSupplementaryView(const QString& kind, const QString& reuseIdentifier, SupplementaryViewFactory factory);

    // A queued view of that identifier or a new one; null (with a warning) for an identifier that
    // was never registered. For the data source, while it makes the view of `path`.
    CollectionViewCell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& path);
    CollectionReusableView* dequeueReusableSupplementaryView(const QString& kind, const QString& reuseIdentifier,
                                                             const IndexPath& path);

    // The counts the data source gave at the last reload or update.
    int numberOfSections() const;
    int numberOfItems(int section) const;

    // Forgets every view and asks the data source again.
    void reloadData();
    // The data source changed: `newPath` tells where each item shown so far went (none: removed).
    // Views of kept items stay theirs and move to their new places, views of new items are made,
    // those of removed ones leave; with `animated` over updateAnimationDuration.
    void performUpdates(const std::function<std::optional<IndexPath>(const IndexPath&)>& newPath, bool animated);

    // The cells shown now, in index-path order, and their index paths.
    std::vector<CollectionViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    CollectionViewCell* cellForItem(const IndexPath& path) const;
    std::vector<CollectionReusableView*> visibleSupplementaryViews(const QString& kind) const;
    // The topmost cell's item at `point` (content coordinates).
    std::optional<IndexPath> indexPathForItem(const QPointF& point) const;

    // Scrolls so that the item's frame is centred along the axis asked for (as far as the content
    // allows); nothing for an item that does not exist.
    void scrollToItem(const IndexPath& path, ScrollPosition position, bool animated);

    // Lays the visible elements out now when the layout was invalidated.
    void invalidateLayout();

protected:
    void layoutVisibleContent() override;
    void layoutSubviews() override;
    bool pointer(const PointerEvent& event) override;

private:
    struct ElementKey {
        LayoutAttributes::Category category;
        QString kind;
        IndexPath path;
        bool operator==(const ElementKey&) const = default;
    };
    struct ElementKeyHash {
        size_t operator()(const ElementKey& key) const noexcept;
    };

    static ElementKey keyOf(const LayoutAttributes& attributes);
    void ensureCounts() const;
    bool exists(const IndexPath& path) const;
    void updateVisibleElements();
    CollectionReusableView* makeView(const ElementKey& key);
    void apply(CollectionReusableView* view, const LayoutAttributes& attributes);
    void leave(CollectionReusableView* view, const std::optional<LayoutAttributes>& to);
    void recycle(CollectionReusableView* view);
    void recycleAll();
    void restack();

    QPointer<CollectionViewLayout> m_layout;
    CollectionViewDataSource* m_dataSource = nullptr;
    CollectionViewDelegate* m_delegate = nullptr;

    ReusePool<CollectionViewCell> m_cells;                  // by reuse identifier
    ReusePool<CollectionReusableView> m_supplementaryViews; // by kind and reuse identifier

    std::unordered_map<ElementKey, CollectionReusableView*, ElementKeyHash> m_visible;
    std::unordered_set<CollectionReusableView*> m_leaving;
    std::vector<CollectionReusableView*> m_stack; // the order the views were last raised in

    mutable std::vector<int> m_counts;
    mutable bool m_countsValid = false;
    bool m_layoutInvalid = true;
    bool m_updating = false;
    QRectF m_lastBounds;

    std::optional<IndexPath> m_pressedItem;
};

} // namespace kit
