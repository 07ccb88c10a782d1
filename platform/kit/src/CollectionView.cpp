/*
 * Shows a data source's items through a layout, keeping one reusable view per element on screen in
 * m_visible, keyed by category, kind and index path. updateVisibleElements() does the core work:
 * it prepares the layout when needed, finds the elements that show, keeps their existing views,
 * sends the others away (animated, or straight into the reuse queues) and creates views for new
 * elements, then restacks them. Counts are cached until reloadData or performUpdates.
 * performUpdates remaps the keys of existing views to new index paths before updating. pointer()
 * turns a tap on a cell into a selection.
 */
#include "kit/CollectionView.h"

#include "AnimationContext.h"
#include "kit/Animation.h"
#include "kit/CollectionViewDataSource.h"
#include "kit/CollectionViewDelegate.h"
#include "kit/ViewSupport.h"


#include <algorithm>

namespace kit {
namespace {

QString supplementaryQueue(const QString& kind, const QString& reuseIdentifier)
{
    // One reuse queue for each pair of kind and reuse identifier.
    return kind + QLatin1Char('\n') + reuseIdentifier;
}

// Cells first, then supplementary views, each in index-path order: the order views are listed in
// and stacked in within one z-index.
bool listedBefore(const LayoutAttributes& a, const LayoutAttributes& b)
{
    // Lexicographic: category first, then index path, then kind.
    return std::tie(a.category, a.indexPath, a.kind) < std::tie(b.category, b.indexPath, b.kind);
}

} // namespace

size_t CollectionView::ElementKeyHash::operator()(const ElementKey& key) const noexcept
{
    return qHashMulti(0, int(key.category), key.kind, key.path);
}

CollectionView::CollectionView(CollectionViewLayout* layout, QWidget* parent)
    : ScrollView(parent)
    , m_layout(layout)
{
    if (layout) {
        layout->setParent(this);
        // The layout becomes a child of the view and gets a pointer back to it.
        layout->m_collectionView = this;
    }
}

CollectionView::~CollectionView()
{
    m_dataSource = nullptr;
    setDelegate(nullptr);
}

void CollectionView::setDataSource(CollectionViewDataSource* source)
{
    m_dataSource = source;
    // A new data source reloads everything.
    reloadData();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(delegate);
}

void CollectionView::registerCell(const QString& reuseIdentifier, CellFactory factory)
{
    m_cells.registerFactory(reuseIdentifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(const QString& kind, const QString& reuseIdentifier,
                                               SupplementaryViewFactory factory)
{
    m_supplementaryViews.registerFactory(supplementaryQueue(kind, reuseIdentifier), std::move(factory));
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& reuseIdentifier, const IndexPath&)
{
    // The index path is not used; the cell comes from the queue of its reuse identifier.
    return m_cells.take(reuseIdentifier, reuseIdentifier, contentView(), QStringLiteral("cell"));
}

CollectionReusableView* CollectionView::dequeueReusableSupplementaryView(const QString& kind,
                                                                         const QString& reuseIdentifier,
                                                                         const IndexPath&)
{
    return m_supplementaryViews.take(supplementaryQueue(kind, reuseIdentifier), reuseIdentifier, contentView(),
                                     QStringLiteral("supplementary view of kind %1").arg(kind));
}

int CollectionView::numberOfSections() const
{
    ensureCounts();
    return int(m_counts.size());
}

int CollectionView::numberOfItems(int section) const
{
    ensureCounts();
    return section >= 0 && section < int(m_counts.size()) ? m_counts[size_t(section)] : 0;
}

void CollectionView::ensureCounts() const
{
    if (m_countsValid)
        return;
    // Marked valid before the queries; negative counts from the data source become 0.
    m_countsValid = true;
    m_counts.clear();
    if (!m_dataSource)
        return;
    auto* self = const_cast<CollectionView*>(this);
    const int sections = std::max(0, m_dataSource->numberOfSections(self));
    m_counts.reserve(size_t(sections));
    for (int section = 0; section < sections; ++section)
        m_counts.push_back(std::max(0, m_dataSource->numberOfItems(self, section)));
}

bool CollectionView::exists(const IndexPath& path) const
{
    // An out-of-range section has 0 items, so any path in it does not exist.
    return path.item >= 0 && path.item < numberOfItems(path.section);
}

void CollectionView::reloadData()
{
    recycleAll();
    m_countsValid = false;
    m_layoutInvalid = true;
    updateVisibleElements();
}

void CollectionView::performUpdates(const std::function<std::optional<IndexPath>(const IndexPath&)>& newPath,
                                    bool animated)
{
    m_countsValid = false;
    m_layoutInvalid = true;
    std::unordered_map<ElementKey, CollectionReusableView*, ElementKeyHash> kept;
    std::vector<CollectionReusableView*> removed;
    // Each view's key is run through newPath. Example: when item 0 of section 0 is deleted,
    // newPath maps (0,1) to (0,0) and (0,0) to nothing; the old (0,0) view is removed and the
    // (0,1) view is rekeyed (0,0). exists() checks against fresh counts because they were
    // invalidated above.
    for (const auto& [key, view] : m_visible) {
        const std::optional<IndexPath> moved = newPath ? newPath(key.path) : std::nullopt;
        if (moved && exists(*moved))
            kept.emplace(ElementKey{key.category, key.kind, *moved}, view);
        else
            removed.push_back(view);
    }
    m_visible = std::move(kept);
    auto changes = [&] {
        for (CollectionReusableView* view : removed)
            leave(view, std::nullopt);
        updateVisibleElements();
    };
    if (animated)
        animate(updateAnimationDuration, changes);
    else
        performWithoutAnimation(changes);
}

void CollectionView::invalidateLayout()
{
    m_layoutInvalid = true;
    // Inside an animation the views move now, so that their frames animate with it.
    if (detail::currentDuration() > std::chrono::milliseconds(0))
        updateVisibleElements();
    else
        setNeedsLayout();
}

void CollectionView::layoutVisibleContent() { updateVisibleElements(); }

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    updateVisibleElements();
}

CollectionView::ElementKey CollectionView::keyOf(const LayoutAttributes& attributes)
{
    const bool cell = attributes.category == LayoutAttributes::Category::cell;
    return ElementKey{attributes.category, cell ? QString() : attributes.kind, attributes.indexPath};
}

void CollectionView::updateVisibleElements()
{
    // Re-entry is ignored, for example an update called while this one sets the content geometry.
    if (m_updating)
        return;
    if (!m_layout || !m_dataSource) {
        recycleAll();
        return;
    }
    m_updating = true;
    ensureCounts();
    QRectF bounds = visibleRect();
    // The layout is prepared again when invalidated, when the bounds change size, or when they
    // only move and the layout asks for it; plain scrolling moves them without resizing.
    if (m_layoutInvalid || bounds.size() != m_lastBounds.size()
        || (bounds != m_lastBounds && m_layout->shouldInvalidateLayoutForBoundsChange(bounds))) {
        m_layoutInvalid = false;
        m_layout->prepare();
        setContentGeometry(m_layout->collectionViewContentSize(), contentOffset());
        // Read again, since setting the content geometry may change the offset.
        bounds = visibleRect();
    }
    m_lastBounds = bounds;

    // What shows now, in listing order.
    std::vector<LayoutAttributes> shown;
    for (LayoutAttributes& attributes : m_layout->layoutAttributesForElements(bounds)) {
        // Hidden elements, index paths that no longer exist and off-screen frames are left out.
        if (attributes.hidden || !exists(attributes.indexPath) || !attributes.displayedFrame().intersects(bounds))
            continue;
        shown.push_back(std::move(attributes));
    }
    std::sort(shown.begin(), shown.end(), listedBefore);
    // After sorting, entries with the same key are adjacent and only the first is kept.
    shown.erase(std::unique(shown.begin(), shown.end(),
                            [](const LayoutAttributes& a, const LayoutAttributes& b) { return keyOf(a) == keyOf(b); }),
                shown.end());

    std::unordered_map<ElementKey, CollectionReusableView*, ElementKeyHash> next;
    next.reserve(shown.size());
    for (const LayoutAttributes& attributes : shown) {
        const ElementKey key = keyOf(attributes);
        const auto existing = m_visible.find(key);
        // Views that stay are moved into next, so what remains in m_visible is what leaves.
        if (existing != m_visible.end()) {
            next.emplace(key, existing->second);
            m_visible.erase(existing);
        }
    }
    // What no longer shows leaves: moving to where the layout puts it now, or in place.
    for (const auto& [key, view] : m_visible) {
        std::optional<LayoutAttributes> to;
        // An element that still exists moves to its current frame as it leaves; one that does not
        // exist fades out in place.
        if (exists(key.path)) {
            to = key.category == LayoutAttributes::Category::cell ? m_layout->layoutAttributesForItem(key.path)
                                                                  : m_layout->layoutAttributesForSupplementaryView(key.kind, key.path);
        }
        leave(view, to);
    }
    m_visible = std::move(next);

    const bool animating = detail::currentDuration() > std::chrono::milliseconds(0);
    for (const LayoutAttributes& attributes : shown) {
        const ElementKey key = keyOf(attributes);
        if (const auto existing = m_visible.find(key); existing != m_visible.end()) {
            apply(existing->second, attributes);
            continue;
        }
        CollectionReusableView* view = makeView(key);
        if (!view)
            continue;
        // A reused view may still be animating out; removing it from m_leaving keeps that
        // animation's completion from recycling it.
        m_leaving.erase(view);
        m_visible.emplace(key, view);
        // A new view starts where it belongs; in an animation it fades in there.
        performWithoutAnimation([&] {
            kit::setAlpha(view, animating ? 0 : attributes.alpha);
            view->setGeometry(attributes.displayedFrame().toAlignedRect());
            view->show();
        });
        apply(view, attributes);
    }
    restack();
    m_updating = false;
}

CollectionReusableView* CollectionView::makeView(const ElementKey& key)
{
    CollectionReusableView* view = nullptr;
    if (key.category == LayoutAttributes::Category::cell)
        view = m_dataSource->cellForItem(this, key.path);
    else
        view = m_dataSource->supplementaryView(this, key.kind, key.path);
    // A view coming from another parent is moved into the content view.
    if (view && view->parentWidget() != contentView())
        view->setParent(contentView());
    return view;
}

void CollectionView::apply(CollectionReusableView* view, const LayoutAttributes& attributes)
{
    setFrame(view, attributes.displayedFrame());
    kit::setAlpha(view, attributes.alpha);
    // The stored attributes are what restack, recycle and hit testing read later.
    view->m_attributes = attributes;
    view->applyLayoutAttributes(attributes);
}

void CollectionView::leave(CollectionReusableView* view, const std::optional<LayoutAttributes>& to)
{
    const std::chrono::milliseconds duration = detail::currentDuration();
    // Outside an animation the view goes straight into its reuse queue.
    if (duration <= std::chrono::milliseconds(0)) {
        recycle(view);
        return;
    }
    // In an animation the view moves away (or fades) with it and is reused once that ended.
    m_leaving.insert(view);
    QPointer<CollectionReusableView> guard(view);
    QPointer<CollectionView> self(this);
    animate(
        duration,
        [&] {
            if (to)
                setFrame(view, to->displayedFrame());
            else
                kit::setAlpha(view, 0);
        },
        [self, guard](bool) {
            // It is recycled only if it is still leaving, i.e. was not reused meanwhile and the
            // collection view still exists.
            if (self && guard && self->m_leaving.erase(guard.data()) > 0)
                self->recycle(guard);
        });
}

void CollectionView::recycle(CollectionReusableView* view)
{
    m_leaving.erase(view);
    view->hide();
    if (auto* cell = qobject_cast<CollectionViewCell*>(view))
        m_cells.put(cell->reuseIdentifier(), cell);
    else
        m_supplementaryViews.put(supplementaryQueue(view->layoutAttributes().kind, view->reuseIdentifier()), view);
}

void CollectionView::recycleAll()
{
    for (const auto& [key, view] : m_visible)
        recycle(view);
    m_visible.clear();
    // Iterates over a copy because recycle() erases from m_leaving.
    for (CollectionReusableView* view : std::vector<CollectionReusableView*>(m_leaving.begin(), m_leaving.end()))
        recycle(view);
    // Cleared so the next restack raises every view.
    m_stack.clear();
}

void CollectionView::restack()
{
    std::vector<CollectionReusableView*> order;
    order.reserve(m_visible.size());
    for (const auto& [key, view] : m_visible)
        order.push_back(view);
    // By z-index, then in listing order.
    std::sort(order.begin(), order.end(), [](const CollectionReusableView* a, const CollectionReusableView* b) {
        const LayoutAttributes& x = a->layoutAttributes();
        const LayoutAttributes& y = b->layoutAttributes();
        if (x.zIndex != y.zIndex)
            return x.zIndex < y.zIndex;
        return listedBefore(x, y);
    });
    // Nothing is raised when the order is unchanged.
    if (order == m_stack)
        return;
    // Raising in ascending order leaves the last view on top.
    for (CollectionReusableView* view : order)
        view->raise();
    m_stack = std::move(order);
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const
{
    std::vector<std::pair<IndexPath, CollectionViewCell*>> cells;
    for (const auto& [key, view] : m_visible) {
        if (key.category == LayoutAttributes::Category::cell)
            cells.emplace_back(key.path, static_cast<CollectionViewCell*>(view));
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CollectionViewCell*> result;
    result.reserve(cells.size());
    for (const auto& [path, cell] : cells)
        result.push_back(cell);
    return result;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> paths;
    for (const auto& [key, view] : m_visible) {
        if (key.category == LayoutAttributes::Category::cell)
            paths.push_back(key.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const
{
    for (const auto& [key, view] : m_visible) {
        if (view == cell && key.category == LayoutAttributes::Category::cell)
            return key.path;
    }
    return std::nullopt;
}

CollectionViewCell* CollectionView::cellForItem(const IndexPath& path) const
{
    const auto found = m_visible.find(ElementKey{LayoutAttributes::Category::cell, QString(), path});
    return found != m_visible.end() ? static_cast<CollectionViewCell*>(found->second) : nullptr;
}

std::vector<CollectionReusableView*> CollectionView::visibleSupplementaryViews(const QString& kind) const
{
    std::vector<std::pair<IndexPath, CollectionReusableView*>> views;
    for (const auto& [key, view] : m_visible) {
        if (key.category == LayoutAttributes::Category::supplementaryView && key.kind == kind)
            views.emplace_back(key.path, view);
    }
    std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CollectionReusableView*> result;
    for (const auto& [path, view] : views)
        result.push_back(view);
    return result;
}

std::optional<IndexPath> CollectionView::indexPathForItem(const QPointF& point) const
{
    // The topmost: the last in stacking order.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        // The key check keeps to views still on screen, since m_stack only changes in restack().
        const CollectionReusableView* view = *it;
        if (view->layoutAttributes().category == LayoutAttributes::Category::cell && view->isVisible()
            && QRectF(view->geometry()).contains(point) && m_visible.contains(keyOf(view->layoutAttributes())))
            return view->layoutAttributes().indexPath;
    }
    return std::nullopt;
}

void CollectionView::scrollToItem(const IndexPath& path, ScrollPosition position, bool animated)
{
    if (!m_layout || !exists(path))
        return;
    updateVisibleElements(); // a pending invalidation first
    const std::optional<LayoutAttributes> attributes = m_layout->layoutAttributesForItem(path);
    if (!attributes)
        return;
    const QPointF centre = attributes->frame.center();
    QPointF target = contentOffset();
    // Only one axis moves; every position other than centeredHorizontally centers vertically.
    if (position == ScrollPosition::centeredHorizontally)
        target.setX(centre.x() - width() / 2.0);
    else
        target.setY(centre.y() - height() / 2.0);
    setContentOffset(target, animated);
}

bool CollectionView::pointer(const PointerEvent& event)
{
    switch (event.phase) {
    case PointerPhase::began: {
        // A press that stops a glide only stops it.
        const bool wasMoving = isDecelerating() || isScrollAnimating();
        const bool scrolls = ScrollView::pointer(event);
        // The press position plus the content offset gives content coordinates, in which the views
        // are framed.
        m_pressedItem = wasMoving ? std::nullopt : indexPathForItem(event.position + contentOffset());
        // The press is taken when it scrolls or lands on a cell.
        return scrolls || m_pressedItem.has_value();
    }
    case PointerPhase::moved:
        // Moving past the slop turns the press into a drag, which selects nothing.
        if (event.pastSlop)
            m_pressedItem.reset();
        return ScrollView::pointer(event);
    case PointerPhase::ended:
    case PointerPhase::cancelled: {
        ScrollView::pointer(event);
        const std::optional<IndexPath> pressed = std::exchange(m_pressedItem, std::nullopt);
        // Selection needs a tap that ended (not cancelled) on an item that still exists, released
        // over the same item it pressed; the delegate may veto it.
        if (event.phase != PointerPhase::ended || event.tapCount == 0 || !pressed || !exists(*pressed))
            return true;
        if (indexPathForItem(event.position + contentOffset()) != pressed)
            return true;
        if (m_delegate && !m_delegate->shouldSelectItem(this, *pressed))
            return true;
        if (m_delegate)
            m_delegate->didSelectItem(this, *pressed);
        return true;
    }
    }
    return true;
}

} // namespace kit
