#pragma once

#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {

// Placement by anchors: a view's edges, centre and size are tied to edges of other views (its
// parent, a sibling, any view on the same window) or of their safe areas, with constant offsets.
// The parent's layout pass (kit::AnchorLayout) computes the frames, horizontally first, so a
// height may follow from the width (wrapping text). Frames are rounded to whole points when applied.

enum class Edge { leading, trailing, top, bottom, centerX, centerY };
enum class Area { bounds, safeArea };

struct Anchor {
    QPointer<QWidget> view;
    Edge edge = Edge::leading;
    Area area = Area::bounds;
};

inline Anchor leadingOf(QWidget* view) { return {view, Edge::leading, Area::bounds}; }
inline Anchor trailingOf(QWidget* view) { return {view, Edge::trailing, Area::bounds}; }
inline Anchor topOf(QWidget* view) { return {view, Edge::top, Area::bounds}; }
inline Anchor bottomOf(QWidget* view) { return {view, Edge::bottom, Area::bounds}; }
inline Anchor centerXOf(QWidget* view) { return {view, Edge::centerX, Area::bounds}; }
inline Anchor centerYOf(QWidget* view) { return {view, Edge::centerY, Area::bounds}; }
inline Anchor safeLeadingOf(QWidget* view) { return {view, Edge::leading, Area::safeArea}; }
inline Anchor safeTrailingOf(QWidget* view) { return {view, Edge::trailing, Area::safeArea}; }
inline Anchor safeTopOf(QWidget* view) { return {view, Edge::top, Area::safeArea}; }
inline Anchor safeBottomOf(QWidget* view) { return {view, Edge::bottom, Area::safeArea}; }

// Where two rules disagree (both edges and a size), the one of lower priority gives way;
// between two edges of equal priority a smaller size is centred.
namespace Priority {
inline constexpr int required = 1000;
inline constexpr int high = 750;
inline constexpr int low = 250;
} // namespace Priority

struct Pin {
    Anchor anchor;
    qreal constant = 0;
    int priority = Priority::required;
};

struct SizeRule {
    qreal value = 0;
    int priority = Priority::required;
};

// The rules of one axis: start is leading or top, end is trailing or bottom. Without a fixed size
// the view's own size is used (its size hint; for the height, its height for the width when it
// has one), held to `atMost` when given.
struct AxisRules {
    std::optional<Pin> start;
    std::optional<Pin> end;
    std::optional<Pin> center;
    std::optional<SizeRule> size;
    std::optional<SizeRule> atMost;
};

struct Rules {
    AxisRules horizontal;
    AxisRules vertical;
};

// Builder of a view's rules: `child.edge = anchor + constant`. So an edge 16 points inside the
// parent's trailing edge is trailing(trailingOf(parent), -16). The view must already have a parent.
class Placement {
public:
    explicit Placement(QWidget* view);

    Placement& leading(const Anchor& anchor, qreal constant = 0, int priority = Priority::required);
    Placement& trailing(const Anchor& anchor, qreal constant = 0, int priority = Priority::required);
    Placement& top(const Anchor& anchor, qreal constant = 0, int priority = Priority::required);
    Placement& bottom(const Anchor& anchor, qreal constant = 0, int priority = Priority::required);
    Placement& centerX(const Anchor& anchor, qreal constant = 0, int priority = Priority::required);
    Placement& centerY(const Anchor& anchor, qreal constant = 0, int priority = Priority::required);
    Placement& center(QWidget* other);

    // The four edges inside `other` (its bounds or safe area) by `insets`.
    Placement& edges(QWidget* other, const QMarginsF& insets = {});
    Placement& safeEdges(QWidget* other, const QMarginsF& insets = {});

    Placement& width(qreal value, int priority = Priority::required);
    Placement& height(qreal value, int priority = Priority::required);
    Placement& size(const QSizeF& value);
    Placement& maxWidth(qreal value, int priority = Priority::required);
    Placement& maxHeight(qreal value, int priority = Priority::required);

    // Forgets every rule of the view.
    Placement& clear();

    // The rules as they stand (empty when the view has no parent).
    Rules rules() const;

private:
    void change(const std::function<void(Rules&)>& edit);

    QPointer<QWidget> m_view;
};

inline Placement place(QWidget* view) { return Placement(view); }

} // namespace kit
