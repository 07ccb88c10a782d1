#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <optional>

class QWidget;

namespace kit {

// View behaviours that work on any widget, kit view or not.

// Opacity of the widget and everything in it, 0 to 1 (values outside are clamped). Inside
// kit::animate() the change animates. Below 0.01 the widget lets touches through, as a
// nearly invisible view should. Reading gives the value last set (the target of a running animation).
qreal alpha(const QWidget* view);
void setAlpha(QWidget* view, qreal alpha);

// The identifier UI tests find a view by. It reads and writes the widget's object name;
// an empty name reads as absent, and setting an absent identifier clears the name.
std::optional<QString> accessibilityIdentifier(const QWidget* view);
void setAccessibilityIdentifier(QWidget* view, const std::optional<QString>& identifier);

// Places a widget at `frame` in its parent's coordinates (edges rounded to whole points).
// Inside kit::animate() the move animates from the current geometry.
void setFrame(QWidget* view, const QRectF& frame);

// `view`'s bounds in the coordinates of `target` (both must be on the same window, or one of
// them the other's ancestor).
QRectF frameIn(const QWidget* view, const QWidget* target);

// Runs the layout of `view` and of everything inside it now, with their current sizes, even
// when the widgets are not shown yet: anchor rules, Qt layouts and kit::View::layoutSubviews().
void layoutIfNeeded(QWidget* view);

// Insets of the window's safe area that overlap `view` (zero outside a kit::Window), and the
// part of `view`'s bounds inside the safe area.
QMarginsF safeAreaInsets(const QWidget* view);
QRectF safeAreaRect(const QWidget* view);

} // namespace kit
