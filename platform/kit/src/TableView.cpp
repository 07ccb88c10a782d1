/*
 * Shows the rows of sections in a scroll view, asking the data source for cells only for rows in
 * the visible area and returning the others to reuse queues keyed by identifier. Flat row numbers
 * come from prefix sums of section starts. Heights start at -1, counted at the estimated height,
 * and are measured as rows appear; m_tops holds their running totals, whose last entry is the
 * content height. Each offset change reaches placeVisibleRows through layoutVisibleContent, and
 * m_placing blocks the nested calls that content-size changes make. Pointer handling chooses
 * between a tap that selects, a scroll and a sideways swipe that m_swipe manages.
 */
#include "kit/TableView.h"

#include "kit/Animation.h"
#include "kit/TableViewDataSource.h"
#include "kit/TableViewDelegate.h"
#include "kit/ViewSupport.h"

#include "TableViewSwipeActions.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace kit {
TableView::TableView(QWidget* parent)
    : ScrollView(parent)
    , m_swipe(std::make_unique<TableViewSwipeActions>(*this))
{
}

TableView::~TableView()
{
    // The swipe helper, which holds a reference to this table, is destroyed first; the delegate
    // and data source pointers are cleared before the base destructor runs.
    m_swipe.reset();
    m_tableDelegate = nullptr;
    m_dataSource = nullptr;
}

void TableView::setDataSource(TableViewDataSource* source)
{
    m_dataSource = source;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::registerCell(const QString& reuseIdentifier, CellFactory factory)
{
    m_reusable.registerFactory(reuseIdentifier, std::move(factory));
}

TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier, const IndexPath&)
{
    // The index path is not used; the cell depends only on the identifier.
    return m_reusable.take(reuseIdentifier, reuseIdentifier, contentView(), QStringLiteral("table cell"));
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    for (const auto& [path, cell] : m_visible)
        styleSeparator(cell);
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    for (const auto& [path, cell] : m_visible)
        styleSeparator(cell);
}

void TableView::setSeparatorInset(const QMarginsF& inset)
{
    // Only the horizontal insets are kept; top and bottom are set to 0.
    m_separatorInset = QMarginsF(inset.left(), 0, inset.right(), 0);
    for (const auto& [path, cell] : m_visible)
        styleSeparator(cell);
}

void TableView::styleSeparator(TableViewCell* cell) const
{
    cell->setSeparator(m_separatorColor, m_separatorInset, m_separatorStyle != SeparatorStyle::none);
}

void TableView::setEstimatedRowHeight(qreal height)
{
    // Zero, negative, NaN or infinite estimates are ignored.
    if (!(height > 0) || !std::isfinite(height))
        return;
    m_estimatedRowHeight = height;
    // Unmeasured rows take the new estimate, so the tops and the content height are worked out
    // again.
    updateTops();
    updateContentSize();
}

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    // Section s holds the rows from start[s] up to start[s+1]: starts 0, 3, 8 give section 1 five
    // rows.
    return m_sectionStarts[size_t(section) + 1] - m_sectionStarts[size_t(section)];
}

int TableView::flatIndex(const IndexPath& path) const
{
    // A row or section out of range gives -1.
    if (path.item < 0 || path.item >= numberOfRows(path.section))
        return -1;
    return m_sectionStarts[size_t(path.section)] + path.item;
}

IndexPath TableView::pathAt(int flat) const
{
    // The first start above the flat index marks the next section: starts 0, 3, 8, 10 and flat 5
    // give section 1, row 2. Empty sections share their start with the next one, and upper_bound
    // passes over them.
    const auto next = std::upper_bound(m_sectionStarts.begin(), m_sectionStarts.end() - 1, flat);
    const int section = int(next - m_sectionStarts.begin()) - 1;
    return IndexPath{section, flat - m_sectionStarts[size_t(section)]};
}

void TableView::ensureCounts()
{
    // Counts are fetched once after each invalidation; reloadData and performUpdates clear
    // m_countsValid.
    if (m_countsValid)
        return;
    m_countsValid = true;
    m_sectionStarts.assign(1, 0);
    // Negative counts from the data source count as 0.
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(this)) : 0;
    for (int section = 0; section < sections; ++section)
        m_sectionStarts.push_back(m_sectionStarts.back() + std::max(0, m_dataSource->numberOfRows(this, section)));
    // Every height starts unmeasured.
    m_heights.assign(size_t(m_sectionStarts.back()), -1);
    // Heights are measured at this width; a resize to another width discards them.
    m_measuredWidth = width();
    updateTops();
}

void TableView::updateTops(int from)
{
    // m_tops has one entry per row plus the total at the end, and only entries after `from` are
    // recomputed. Heights 40, -1, 30 with an estimate of 44 give 0, 40, 84, 114.
    m_tops.resize(m_heights.size() + 1);
    from = std::clamp(from, 0, rowCount());
    for (size_t i = size_t(from); i < m_heights.size(); ++i)
        m_tops[i + 1] = m_tops[i] + (m_heights[i] < 0 ? m_estimatedRowHeight : m_heights[i]);
}

void TableView::updateContentSize()
{
    // The content is as wide as the view; its height is the last top.
    setContentSize(QSizeF(width(), m_tops.back()));
}

void TableView::reloadData()
{
    // Swipe state, visible cells, selection, highlight and the press all refer to the old rows, so
    // they are dropped before counting again.
    m_swipe->forget();
    recycleAll();
    m_selected.reset();
    m_highlighted.reset();
    m_press = {};
    m_countsValid = false;
    ensureCounts();
    updateContentSize();
    placeVisibleRows();
}

void TableView::performUpdates(const std::function<std::optional<IndexPath>(const IndexPath&)>& newPath, bool animated)
{
    ensureCounts();
    m_swipe->forget();
    setHighlightedRow(std::nullopt);
    m_press = {};
    // Copies of the old starts and heights let old flat indices still be turned into paths after
    // the recount.
    const std::vector<int> oldStarts = m_sectionStarts;
    const std::vector<qreal> oldHeights = m_heights;
    auto oldPath = [&oldStarts](int flat) {
        const auto next = std::upper_bound(oldStarts.begin(), oldStarts.end() - 1, flat);
        const int section = int(next - oldStarts.begin()) - 1;
        return IndexPath{section, flat - oldStarts[size_t(section)]};
    };

    m_countsValid = false;
    ensureCounts();
    // Kept rows keep their measured heights.
    for (int flat = 0; flat < int(oldHeights.size()); ++flat) {
        if (oldHeights[size_t(flat)] < 0)
            continue;
        // newPath gives a row's new path, or nothing for a removed row; rows that move carry their
        // measured height, and all others stay unmeasured.
        if (const std::optional<IndexPath> moved = newPath(oldPath(flat))) {
            const int to = flatIndex(*moved);
            if (to >= 0)
                m_heights[size_t(to)] = oldHeights[size_t(flat)];
        }
    }
    updateTops();

    std::unordered_map<IndexPath, TableViewCell*> kept;
    // Visible cells follow their rows to the new paths; cells of removed rows go back to the
    // queues.
    for (const auto& [path, cell] : m_visible) {
        const std::optional<IndexPath> moved = newPath(path);
        if (moved && flatIndex(*moved) >= 0)
            kept.emplace(*moved, cell);
        else
            recycle(cell);
    }
    m_visible = std::move(kept);
    if (m_selected) {
        const std::optional<IndexPath> moved = newPath(*m_selected);
        m_selected = moved && flatIndex(*moved) >= 0 ? moved : std::nullopt;
    }

    m_placing = true; // the content size changes below; place once, at the end
    updateContentSize();
    m_placing = false;
    // When animated, new cells fade in and kept ones move to their new frames.
    placeVisibleRows(animated);
}

QRectF TableView::rectForRow(const IndexPath& path) const
{
    const int flat = flatIndex(path);
    // An invalid path gives an empty rect.
    if (flat < 0)
        return {};
    return QRectF(0, m_tops[size_t(flat)], width(), m_tops[size_t(flat) + 1] - m_tops[size_t(flat)]);
}

std::optional<IndexPath> TableView::indexPathForRow(const QPointF& point) const
{
    if (point.x() < 0 || point.x() >= width() || point.y() < 0 || point.y() >= m_tops.back())
        return std::nullopt;
    // The last top at or below y marks the row: tops 0, 40, 84, 114 and y 50 give flat row 1.
    const auto next = std::upper_bound(m_tops.begin(), m_tops.end(), point.y());
    const int flat = int(next - m_tops.begin()) - 1;
    if (flat < 0 || flat >= rowCount())
        return std::nullopt;
    return pathAt(flat);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    // A linear search over the visible cells.
    for (const auto& [path, shown] : m_visible)
        if (shown == cell)
            return path;
    return std::nullopt;
}

TableViewCell* TableView::cellForRow(const IndexPath& path) const
{
    const auto found = m_visible.find(path);
    return found != m_visible.end() ? found->second : nullptr;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    paths.reserve(m_visible.size());
    for (const auto& [path, cell] : m_visible)
        paths.push_back(path);
    // Visible cells are kept in a hash map, so the paths are sorted to come out in row order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<TableViewCell*> TableView::visibleCells() const
{
    std::vector<TableViewCell*> cells;
    for (const IndexPath& path : indexPathsForVisibleRows())
        cells.push_back(m_visible.at(path));
    return cells;
}

void TableView::selectRow(const std::optional<IndexPath>& path)
{
    if (m_selected)
        if (TableViewCell* cell = cellForRow(*m_selected))
            cell->setSelected(false);
    // A path outside the current rows clears the selection.
    m_selected = path && flatIndex(*path) >= 0 ? path : std::nullopt;
    if (m_selected)
        if (TableViewCell* cell = cellForRow(*m_selected))
            cell->setSelected(true);
}

void TableView::setHighlightedRow(const std::optional<IndexPath>& path)
{
    if (m_highlighted)
        if (TableViewCell* cell = cellForRow(*m_highlighted))
            cell->setHighlighted(false);
    m_highlighted = path;
    if (m_highlighted)
        if (TableViewCell* cell = cellForRow(*m_highlighted))
            cell->setHighlighted(true);
}

TableViewCell* TableView::makeCell(const IndexPath& path)
{
    TableViewCell* cell = m_dataSource ? m_dataSource->cellForRow(this, path) : nullptr;
    if (!cell)
        return nullptr;
    // Cells are parented to the content view so they move with it.
    if (cell->parentWidget() != contentView())
        cell->setParent(contentView());
    styleSeparator(cell);
    // A reused cell takes on this row's selection and highlight.
    cell->setSelected(m_selected == path);
    cell->setHighlighted(m_highlighted == path);
    return cell;
}

void TableView::recycle(TableViewCell* cell)
{
    // Hidden and cleared before it goes back to the queue for its identifier.
    cell->hide();
    cell->setHighlighted(false);
    cell->setSelected(false);
    m_reusable.put(cell->reuseIdentifier(), cell);
}

void TableView::recycleAll()
{
    for (const auto& [path, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
}

QRectF TableView::placedFrame(int flat) const
{
    const QRectF frame(0, m_tops[size_t(flat)], width(), m_tops[size_t(flat) + 1] - m_tops[size_t(flat)]);
    // The swiped row is shifted by minus the swipe offset; all other rows keep their frame.
    return m_swipe->row() && flatIndex(*m_swipe->row()) == flat ? frame.translated(-m_swipe->offset(), 0) : frame;
}

void TableView::layoutVisibleContent()
{
    placeVisibleRows();
}

void TableView::placeVisibleRows(bool animated)
{
    // Calls made while rows are being placed, such as those from content-size changes below, are
    // ignored.
    if (m_placing)
        return;
    m_placing = true;
    ensureCounts();
    const qreal top = contentOffset().y();
    const qreal bottom = top + height();
    std::vector<TableViewCell*> made;
    int first = 0;
    int last = -1;
    // Rows measured on the way move the rows below them: find the visible ones again until
    // every one of them has its height.
    for (int pass = 0; pass < 4; ++pass) {
        // The first visible row is the last one whose top is at or above the viewport top; the
        // loop below extends to the last row that starts above the bottom.
        first = int(std::upper_bound(m_tops.begin(), m_tops.end(), top) - m_tops.begin()) - 1;
        first = std::clamp(first, 0, rowCount());
        last = first - 1;
        while (last + 1 < rowCount() && m_tops[size_t(last) + 1] < bottom)
            ++last;
        // Cells that left go back to their queues before new rows ask for cells.
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            const int flat = flatIndex(it->first);
            if (flat < first || flat > last) {
                recycle(it->second);
                it = m_visible.erase(it);
            } else {
                ++it;
            }
        }
        // The first row measured in this pass; the tops are recomputed only from there.
        int measuredFrom = -1;
        for (int flat = first; flat <= last; ++flat) {
            const IndexPath path = pathAt(flat);
            TableViewCell* cell = cellForRow(path);
            if (!cell) {
                cell = makeCell(path);
                // A row for which the data source gives no cell stays empty.
                if (!cell)
                    continue;
                m_visible.emplace(path, cell);
                made.push_back(cell);
            }
            if (m_heights[size_t(flat)] < 0) {
                const qreal fitting = cell->fittingHeight(width());
                // A zero or negative fitting height falls back to defaultRowHeight.
                m_heights[size_t(flat)] = fitting > 0 ? fitting : defaultRowHeight;
                if (measuredFrom < 0)
                    measuredFrom = flat;
            }
        }
        // A pass that measured nothing has settled; otherwise at most four passes run.
        if (measuredFrom < 0)
            break;
        updateTops(measuredFrom);
        updateContentSize();
    }

    auto place = [this, &made] {
        for (const auto& [path, cell] : m_visible) {
            const QRectF frame = placedFrame(flatIndex(path));
            // Cells that the passes above created are the only ones that fade in.
            const bool isNew = std::find(made.begin(), made.end(), cell) != made.end();
            if (isNew) {
                // A new cell starts laid out in its place; only its fading in is animated.
                performWithoutAnimation([cell, frame] {
                    setFrame(cell, frame);
                    kit::setAlpha(cell, 0);
                    cell->show();
                    kit::layoutIfNeeded(cell);
                });
                // Set outside the block without animation, so only the change of alpha is
                // animated.
                kit::setAlpha(cell, 1);
            } else {
                setFrame(cell, frame);
            }
        }
    };
    if (animated)
        animate(updateAnimationDuration, place);
    else
        performWithoutAnimation(place);
    // The swipe helper lays out after the rows it refers to are in place.
    m_swipe->layout();
    m_placing = false;
}

void TableView::resizeEvent(QResizeEvent* event)
{
    // Heights depend on the width, so at a new width all are discarded; the rows are placed again
    // through the base class's resize handling.
    if (m_countsValid && event->size().width() != m_measuredWidth) {
        m_measuredWidth = event->size().width();
        std::fill(m_heights.begin(), m_heights.end(), -1);
        updateTops();
        // Keeps the change of content size from placing rows before the base class clamps the
        // offset again.
        m_placing = true;
        updateContentSize();
        m_placing = false;
    }
    ScrollView::resizeEvent(event);
}

// Pointer: a press highlights its row; the first move past the slop decides between a swipe
// (mostly horizontal, on a row with actions) and a scroll; a press without a drag is a tap.
bool TableView::pointer(const PointerEvent& event)
{
    // Event positions are in view coordinates; adding the offset gives content coordinates for the
    // hit tests.
    const QPointF contentPoint = event.position + contentOffset();
    switch (event.phase) {
    case PointerPhase::began: {
        m_press = {};
        m_press.row = indexPathForRow(contentPoint);
        if (m_swipe->row()) {
            m_press.action = m_swipe->actionAt(contentPoint);
            // A press on an action, or one while an action runs, can only be a tap.
            if (m_press.action || m_swipe->isPerforming()) {
                m_press.gesture = Gesture::tapOnly;
            } else if (m_press.row != m_swipe->row()) {
                m_press.closesSwipe = true;
                closeSwipe(true);
            }
        }
        // Only a plain press on a row, with no swipe open, highlights the row, and only if the
        // delegate allows it.
        if (m_press.row && !m_press.action && !m_press.closesSwipe && !m_swipe->row()
            && (!m_tableDelegate || m_tableDelegate->shouldHighlightRow(this, *m_press.row)))
            setHighlightedRow(m_press.row);
        // Its result is ignored, so the table keeps the sequence even when nothing can scroll and
        // taps still arrive.
        ScrollView::pointer(event); // stops a glide
        return true;
    }
    case PointerPhase::moved:
        if (m_press.gesture == Gesture::undecided) {
            if (!event.pastSlop)
                return true;
            setHighlightedRow(std::nullopt);
            const QPointF moved = event.position - event.startPosition;
            // Sideways means more horizontal than vertical movement.
            const bool sideways = std::abs(moved.x()) > std::abs(moved.y());
            const bool onOpenRow = m_swipe->row() && m_press.row == m_swipe->row();
            m_press.gesture = Gesture::scroll;
            // A leftward move on a row opens a swipe, and a move either way on the open row drags
            // it; any other drag scrolls.
            if (sideways && m_press.row && !m_press.closesSwipe && (moved.x() < 0 || onOpenRow)) {
                if (!onOpenRow)
                    m_swipe->begin(*m_press.row);
                // If no row ends up open, the gesture stays a scroll.
                if (m_swipe->row()) {
                    m_press.gesture = Gesture::swipe;
                    m_swipe->beginDrag();
                }
            }
        }
        if (m_press.gesture == Gesture::swipe)
            m_swipe->drag(event.position.x() - event.startPosition.x());
        else if (m_press.gesture == Gesture::scroll)
            ScrollView::pointer(event);
        return true;
    case PointerPhase::ended:
    case PointerPhase::cancelled: {
        setHighlightedRow(std::nullopt);
        // The press is read and cleared in one step.
        const Press press = std::exchange(m_press, {});
        if (press.gesture == Gesture::swipe) {
            m_swipe->endDrag();
        } else if (press.gesture == Gesture::scroll) {
            ScrollView::pointer(event);
        } else if (event.phase == PointerPhase::ended && !event.pastSlop) {
            if (press.action) {
                m_swipe->perform(*press.action);
            } else if (m_swipe->row() && press.row == m_swipe->row() && !m_swipe->isPerforming()) {
                // A tap on the open row closes it.
                closeSwipe(true);
            } else if (press.row && !press.closesSwipe && !m_swipe->row() && flatIndex(*press.row) >= 0
                       && (!m_tableDelegate || m_tableDelegate->shouldSelectRow(this, *press.row))) {
                // The row is selected before the delegate hears of it.
                selectRow(press.row);
                if (m_tableDelegate)
                    m_tableDelegate->didSelectRow(this, *press.row);
            }
        }
        return true;
    }
    }
    return true;
}

std::optional<IndexPath> TableView::swipedRow() const
{
    return m_swipe->row();
}

qreal TableView::swipeOffset() const
{
    return m_swipe->offset();
}

void TableView::closeSwipe(bool animated)
{
    m_swipe->close(animated);
}

} // namespace kit
