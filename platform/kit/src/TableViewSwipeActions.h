#pragma once

#include "kit/IndexPath.h"
#include "kit/SwipeActionsConfiguration.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace kit {

class TableView;
class View;

// The trailing swipe actions of one row of a table: the row slid aside by an offset, and the
// actions view that the offset reveals at the row's trailing edge.
//
// - begin() opens a row with the actions its delegate gives (none: nothing opens); the row's cell
//   then slides by offset() and the buttons share the revealed room (see actionFrames()).
// - A drag moves the offset; its end leaves the actions open past half their width, performs the
//   first one in a full swipe (when the configuration allows it), and closes them otherwise.
// - perform() runs an action's handler once; its completion closes the row, unless the row was
//   closed or another opened meanwhile.
//
// Owned by its table; main thread only.
class TableViewSwipeActions {
public:
    explicit TableViewSwipeActions(TableView& table);
    ~TableViewSwipeActions();

    const std::optional<IndexPath>& row() const { return m_row; }
    qreal offset() const { return m_offset; }
    // An action was performed and has not completed.
    bool isPerforming() const { return m_performing; }

    void begin(const IndexPath& path);
    // A drag of the open row: its start, its horizontal travel, its end.
    void beginDrag();
    void drag(qreal travel);
    void endDrag();
    void perform(int index);
    void close(bool animated);
    // Closes at once and forgets the row (the table's rows are about to change).
    void forget();

    // The action under `contentPoint` (the table's content coordinates).
    std::optional<int> actionAt(const QPointF& contentPoint) const;
    // Places the open row's cell and the actions view by the offset.
    void layout();

private:
    void setOffset(qreal offset);
    void animate(qreal to, std::function<void()> done = {});
    void stopAnimation();
    std::vector<QRectF> actionFrames() const; // in the actions view
    qreal naturalActionWidth(const ContextualAction& action) const;
    qreal actionsWidth() const;
    bool isFullSwipe() const;

    TableView& m_table;
    std::optional<IndexPath> m_row;
    SwipeActionsConfiguration m_configuration;
    qreal m_offset = 0;
    qreal m_dragStart = 0;
    bool m_performing = false;
    int m_generation = 0;
    QPointer<View> m_actionsView;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace kit
