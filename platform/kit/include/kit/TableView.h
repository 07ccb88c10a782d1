#pragma once

#include "kit/IndexPath.h"
#include "kit/ReusePool.h"
#include "kit/ScrollView.h"
#include "kit/SwipeActionsConfiguration.h"
#include "kit/TableViewCell.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit {

class TableViewDataSource;
class TableViewDelegate;
class TableViewSwipeActions;

// A scroll view that shows the rows of a data source one under another, across its full width.
//
// - Only rows that show in the bounds have cells; a cell that leaves goes back to a queue per
//   reuse identifier and is handed out again by dequeueReusableCell() after its prepareForReuse().
//   Cells are made by the factories registered for their identifiers.
// - A row is as tall as its cell's fittingHeight() at the table's width (estimatedRowHeight until
//   it was first shown, defaultRowHeight when the cell's rules give nothing). Heights are kept
//   until the width changes or the data is reloaded.
// - Each cell shows a separator along its bottom edge in separatorColor(), inset by
//   separatorInset() (left and right), unless the style is none.
// - A press highlights the row (when the delegate allows it); lifting without a drag selects it
//   (when the delegate allows it). A drag that starts more vertical than horizontal scrolls.
// - A leftward drag on a row with trailing swipe actions slides the row aside and reveals the
//   actions; lifting past half of their width leaves them open, a tap on one performs it, a tap
//   elsewhere closes them. Dragging across more than fullSwipeFraction of the width performs the
//   first action when the configuration allows it.
//
// Main thread only.
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class SeparatorStyle { none, singleLine };

    static constexpr qreal defaultRowHeight = 44;
    static constexpr qreal fullSwipeFraction = 0.6;
    static constexpr std::chrono::milliseconds swipeAnimationDuration{250};
    static constexpr std::chrono::milliseconds updateAnimationDuration{300};

    using CellFactory = std::function<TableViewCell*()>;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Not owned; each must outlive the table or be cleared first.
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* source);
    TableViewDelegate* delegate() const { return m_tableDelegate; }
    void setDelegate(TableViewDelegate* delegate);

    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    template <class Cell>
    void registerCell(const QString& reuseIdentifier)
    {
        registerCell(reuseIdentifier, [] { return new Cell(); });
    }
    // A queued cell of that identifier or a new one; null (with a warning) for an identifier that
    // was never registered. For the data source, while it makes the cell of `path`.
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& path);

    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    // Only the left and right insets count.
    QMarginsF separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const QMarginsF& inset);

    qreal estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(qreal height);

    // The counts the data source gave at the last reload or update.
    int numberOfSections() const { return int(m_heights.size()); }
    int numberOfRows(int section) const;

    // Forgets every cell and height and asks the data source again.
    void reloadData();
    // The data source changed: `newPath` tells where each row shown so far went (none: removed).
    // Cells of kept rows stay theirs and keep their heights, new rows get cells from the data
    // source; with `animated` the cells move to their new places over updateAnimationDuration.
    void performUpdates(const std::function<std::optional<IndexPath>(const IndexPath&)>& newPath, bool animated);

    // The row's frame in content coordinates (empty for a row that does not exist).
    QRectF rectForRow(const IndexPath& path) const;
    // The row at `point` (content coordinates).
    std::optional<IndexPath> indexPathForRow(const QPointF& point) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    TableViewCell* cellForRow(const IndexPath& path) const;
    // The cells shown now, top to bottom, and their rows.
    std::vector<TableViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(const std::optional<IndexPath>& path);

    // The row whose swipe actions show, and how far it is slid aside (points).
    std::optional<IndexPath> swipedRow() const;
    qreal swipeOffset() const;
    // Slides an open row back.
    void closeSwipe(bool animated);

protected:
    void layoutVisibleContent() override;
    void resizeEvent(QResizeEvent* event) override;
    bool pointer(const PointerEvent& event) override;

private:
    enum class Gesture { undecided, scroll, swipe, tapOnly };

    struct Press {
        Gesture gesture = Gesture::undecided;
        std::optional<IndexPath> row;
        std::optional<int> action; // a revealed action under the press
        bool closesSwipe = false;  // the press began while a row stood open elsewhere
    };

    void ensureCounts();
    int flatIndex(const IndexPath& path) const;
    IndexPath pathAt(int flat) const;
    int rowCount() const { return int(m_heights.size()); }
    void updateTops(int from = 0);
    void updateContentSize();
    void placeVisibleRows(bool animated = false);
    QRectF placedFrame(int flat) const;
    TableViewCell* makeCell(const IndexPath& path);
    void recycle(TableViewCell* cell);
    void recycleAll();
    void styleSeparator(TableViewCell* cell) const;
    void setHighlightedRow(const std::optional<IndexPath>& path);

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;

    ReusePool<TableViewCell> m_reusable;
    std::unordered_map<IndexPath, TableViewCell*> m_visible;

    // Rows in one run across the sections: the first row of each section (and the count at the
    // end), each row's height (negative: not measured yet) and each row's top (and the total).
    std::vector<int> m_sectionStarts{0};
    std::vector<qreal> m_heights;
    std::vector<qreal> m_tops{0};
    bool m_countsValid = false;
    qreal m_measuredWidth = -1;
    bool m_placing = false;

    SeparatorStyle m_separatorStyle = SeparatorStyle::singleLine;
    QColor m_separatorColor = QColor(60, 60, 67, 74);
    QMarginsF m_separatorInset{16, 0, 0, 0};
    qreal m_estimatedRowHeight = defaultRowHeight;

    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    Press m_press;
    std::unique_ptr<TableViewSwipeActions> m_swipe;
};

} // namespace kit
