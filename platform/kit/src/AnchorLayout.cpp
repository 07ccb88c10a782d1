/*
 * A QLayout that places each child of its owner by per-axis rules: pins to an edge of the owner or
 * of another view (its bounds or safe area) plus a constant, a size and an upper limit, each with
 * a priority. Frames are solved child by child in the order the rules were set, so a pin to an
 * earlier sibling reads the frame just solved for it. Views outside the owner that serve as
 * anchors are watched with an event filter, and their moves invalidate the layout. The size hint
 * and height-for-width come only from children pinned to both owner edges of an axis.
 */
#include "kit/AnchorLayout.h"

#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cmath>

namespace kit {
namespace {

// A child's place along one axis: where it starts and how long it is.
struct Span {
    qreal origin = 0;
    qreal length = 0;
};

// Solves one axis: the two edges win over the size unless the size has the higher priority.
Span solve(const AxisRules& rules, std::optional<qreal> start, std::optional<qreal> end,
           std::optional<qreal> center, qreal content, qreal currentOrigin)
{
    if (start && end) {
        const qreal span = *end - *start;
        const int edgePriority = qMin(rules.start->priority, rules.end->priority);
        qreal want = span;
        if (rules.size && rules.size->priority > edgePriority)
            want = rules.size->value;
        if (rules.atMost && want > rules.atMost->value && rules.atMost->priority > edgePriority)
            want = rules.atMost->value;
        if (want == span)
            return {*start, span};
        if (rules.start->priority > rules.end->priority)
            return {*start, want};
        if (rules.end->priority > rules.start->priority)
            return {*end - want, want};
        return {*start + (span - want) / 2, want};
    }
    // With at most one edge the length is the size or the content's, then capped; the lone edge,
    // else the centre, else the current origin places it.
    qreal length = rules.size ? rules.size->value : content;
    if (rules.atMost)
        length = qMin(length, rules.atMost->value);
    if (start)
        return {*start, length};
    if (end)
        return {*end - length, length};
    if (center)
        return {*center - length / 2, length};
    return {currentOrigin, length};
}

qreal edgeValue(const QRectF& r, Edge edge)
{
    switch (edge) {
    case Edge::leading: return r.left();
    case Edge::trailing: return r.right();
    case Edge::top: return r.top();
    case Edge::bottom: return r.bottom();
    case Edge::centerX: return r.center().x();
    case Edge::centerY: return r.center().y();
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

bool isPlaced(const Rules& r)
{
    // A child with no rule at all is left where it is.
    auto any = [](const AxisRules& a) { return a.start || a.end || a.center || a.size || a.atMost; };
    return any(r.horizontal) || any(r.vertical);
}

// A pin from `pin` to the owner's own edge `edge`, in bounds (not the safe area).
bool pinnedToOwner(const std::optional<Pin>& pin, const QWidget* owner, Edge edge)
{
    return pin && pin->anchor.view == owner && pin->anchor.edge == edge && pin->anchor.area == Area::bounds;
}

qreal contentWidth(const QWidget* w)
{
    return qMax(0, w->sizeHint().width());
}

qreal contentHeight(const QWidget* w, qreal width)
{
    // Height follows the solved width when the widget supports height-for-width; negative hints
    // count as 0.
    if (w->hasHeightForWidth())
        return qMax(0, w->heightForWidth(qRound(width)));
    return qMax(0, w->sizeHint().height());
}

} // namespace

AnchorLayout::AnchorLayout(QWidget* owner)
    : QLayout(owner)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // No margins or spacing, and no constraint on the owner's size from this layout.
    setSizeConstraint(QLayout::SetNoConstraint);
}

AnchorLayout::~AnchorLayout()
{
    // Filters on watched widgets outside the owner would otherwise call a deleted layout.
    for (QObject* watched : std::as_const(m_watched))
        watched->removeEventFilter(this);
    for (Item& item : m_items)
        delete item.item;
}

AnchorLayout* AnchorLayout::of(QWidget* owner)
{
    if (!owner)
        return nullptr;
    QLayout* existing = owner->layout();
    // Constructing with the owner installs the new layout as the owner's layout.
    if (!existing)
        return new AnchorLayout(owner);
    if (auto* anchors = qobject_cast<AnchorLayout*>(existing))
        return anchors;
    qWarning("kit: a view with a Qt layout of another kind cannot place subviews by anchors");
    return nullptr;
}

int AnchorLayout::indexOf(const QWidget* child) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].item->widget() == child)
            return i;
    }
    return -1;
}

Rules AnchorLayout::rules(const QWidget* child) const
{
    const int index = indexOf(child);
    return index >= 0 ? m_items[index].rules : Rules{};
}

void AnchorLayout::setRules(QWidget* child, const Rules& rules)
{
    // Rules are only accepted for direct children of the owner.
    if (!child || child->parentWidget() != parentWidget()) {
        qWarning("kit: anchor rules apply only to child views of the layout's view");
        return;
    }
    const int index = indexOf(child);
    if (index < 0) {
        addChildWidget(child);
        // The QWidgetItem is owned here, deleted by the destructor or handed to whoever calls
        // takeAt().
        m_items.append(Item{new QWidgetItem(child), rules});
    } else {
        m_items[index].rules = rules;
    }
    invalidate();
    // A layout Qt has not activated yet posts no request of its own; Qt merges duplicate requests.
    if (QWidget* owner = parentWidget(); owner->isVisible())
        QCoreApplication::postEvent(owner, new QEvent(QEvent::LayoutRequest));
}

// Lays out at once, synchronously, over the owner's contents rect.
void AnchorLayout::layoutNow()
{
    if (QWidget* owner = parentWidget())
        setGeometry(owner->contentsRect());
}

void AnchorLayout::addItem(QLayoutItem* item)
{
    m_items.append(Item{item, Rules{}});
    invalidate();
}

QLayoutItem* AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int AnchorLayout::count() const { return int(m_items.size()); }

std::optional<qreal> AnchorLayout::value(const std::optional<Pin>& pin, const QRectF& bounds,
                                         const QHash<const QWidget*, QRectF>& done) const
{
    if (!pin || !pin->anchor.view)
        return std::nullopt;
    QWidget* view = pin->anchor.view;
    const QWidget* owner = parentWidget();
    QRectF r;
    // The owner is read as the bounds being laid out, which may differ from its present size.
    if (view == owner) {
        r = bounds;
    } else if (auto it = done.constFind(view); it != done.cend()) {
        r = *it;
    } else {
        r = frameIn(view, owner);
        watch(view);
    }
    if (pin->anchor.area == Area::safeArea) {
        watchPlaceInWindow(view);
        r = r.marginsRemoved(safeAreaInsets(view));
    }
    // Example: a pin to the owner's bottom with constant −16 in bounds 600 high gives 584.
    return edgeValue(r, pin->anchor.edge) + pin->constant;
}

QRectF AnchorLayout::resolve(const Item& item, const QRectF& bounds, const QHash<const QWidget*, QRectF>& done) const
{
    const QWidget* w = item.item->widget();
    const Rules& r = item.rules;
    const QRect current = w->geometry();

    // Width comes first, as the content height may depend on it.
    const Span h = solve(r.horizontal, value(r.horizontal.start, bounds, done), value(r.horizontal.end, bounds, done),
                         value(r.horizontal.center, bounds, done), contentWidth(w), current.x());
    const qreal width = qMax<qreal>(0, h.length);
    const Span v = solve(r.vertical, value(r.vertical.start, bounds, done), value(r.vertical.end, bounds, done),
                         value(r.vertical.center, bounds, done), contentHeight(w, width), current.y());
    return QRectF(h.origin, v.origin, width, qMax<qreal>(0, v.length));
}

QHash<const QWidget*, QRectF> AnchorLayout::computeFrames(const QRectF& bounds) const
{
    QHash<const QWidget*, QRectF> done;
    for (const Item& item : m_items) {
        const QWidget* w = item.item->widget();
        // A pin to a sibling later in the order reads that sibling's current frame.
        if (w && isPlaced(item.rules))
            done.insert(w, resolve(item, bounds, done));
    }
    return done;
}

QRectF AnchorLayout::frameFor(const QWidget* child, const QRectF& bounds) const
{
    // A child the rules do not place keeps its current geometry.
    return computeFrames(bounds).value(child, child ? QRectF(child->geometry()) : QRectF());
}

void AnchorLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QHash<const QWidget*, QRectF> frames = computeFrames(QRectF(rect));
    for (const Item& item : m_items) {
        QWidget* w = item.item->widget();
        if (auto it = frames.constFind(w); w && it != frames.cend())
            setFrame(w, *it);
    }
}

qreal AnchorLayout::contentExtent(bool vertical, qreal width) const
{
    const QWidget* owner = parentWidget();
    const QRectF bounds(0, 0, width, 0);
    qreal extent = 0;
    for (const Item& item : m_items) {
        const QWidget* w = item.item->widget();
        if (!w || w->isHidden())
            continue;
        const AxisRules& axis = vertical ? item.rules.vertical : item.rules.horizontal;
        const Edge startEdge = vertical ? Edge::top : Edge::leading;
        const Edge endEdge = vertical ? Edge::bottom : Edge::trailing;
        // Only visible children pinned to both owner edges on this axis determine the content
        // extent.
        if (!pinnedToOwner(axis.start, owner, startEdge) || !pinnedToOwner(axis.end, owner, endEdge))
            continue;
        qreal length = 0;
        if (axis.size) {
            length = axis.size->value;
        } else if (!vertical) {
            length = contentWidth(w);
        } else {
            const AxisRules& h = item.rules.horizontal;
            const QHash<const QWidget*, QRectF> none;
            // The width is solved against bounds of the given width with no sibling frames, then
            // gives the height.
            const Span span = solve(h, value(h.start, bounds, none), value(h.end, bounds, none),
                                    value(h.center, bounds, none), contentWidth(w), 0);
            length = contentHeight(w, qMax<qreal>(0, span.length));
        }
        if (axis.atMost)
            length = qMin(length, axis.atMost->value);
        // Example: top pinned at +16, bottom at −16, height 40: 16 + 40 − (−16) = 72.
        extent = qMax(extent, axis.start->constant + length - axis.end->constant);
    }
    return extent;
}

QSize AnchorLayout::sizeHint() const
{
    // The width is found first and then feeds the height.
    const qreal width = contentExtent(false, 0);
    const qreal height = contentExtent(true, width);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize AnchorLayout::minimumSize() const { return QSize(0, 0); }

bool AnchorLayout::hasHeightForWidth() const
{
    const QWidget* owner = parentWidget();
    for (const Item& item : m_items) {
        const QWidget* w = item.item->widget();
        const AxisRules& v = item.rules.vertical;
        // Only a child pinned top and bottom to the owner without a fixed height makes the owner's
        // height depend on its width.
        if (w && !v.size && w->hasHeightForWidth() && pinnedToOwner(v.start, owner, Edge::top)
            && pinnedToOwner(v.end, owner, Edge::bottom))
            return true;
    }
    return false;
}

int AnchorLayout::heightForWidth(int width) const { return int(std::ceil(contentExtent(true, width))); }

// The layout never asks for extra space.
Qt::Orientations AnchorLayout::expandingDirections() const { return {}; }

void AnchorLayout::watch(QWidget* anchorView) const
{
    // Watch the anchor and its ancestors up to the first one that also holds the owner, and the
    // owner's side of that path: a move on either side moves the anchor relative to the owner.
    QWidget* owner = parentWidget();
    for (QWidget* w = anchorView; w && w != owner && !w->isAncestorOf(owner); w = w->parentWidget())
        addWatched(w);
    for (QWidget* w = owner; w && !w->isAncestorOf(anchorView); w = w->parentWidget())
        addWatched(w);
}

void AnchorLayout::addWatched(QWidget* w) const
{
    // Each widget gets one filter, and its entry is dropped when it is destroyed so the set never
    // holds a deleted widget.
    if (m_watched.contains(w))
        return;
    m_watched.insert(w);
    w->installEventFilter(const_cast<AnchorLayout*>(this));
    connect(w, &QObject::destroyed, this, [this, w] { m_watched.remove(w); });
}

void AnchorLayout::watchPlaceInWindow(QWidget* view) const
{
    // A view's safe area follows its place in the window: a screen that slides in gets its insets
    // only where it comes to rest, so a move of it or of any ancestor calls for a new layout.
    for (QWidget* w = view; w && !w->isWindow(); w = w->parentWidget())
        addWatched(w);
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // The owner's own resize, show and hide already reach the layout through Qt; only its move
        // matters, for anchors outside it and its safe area.
        if (watched != parentWidget() || event->type() == QEvent::Move)
            invalidate();
        break;
    default:
        break;
    }
    // Events are never consumed; they go on to the watched widget.
    return QLayout::eventFilter(watched, event);
}

} // namespace kit
