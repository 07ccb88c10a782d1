#pragma once

#include <QVariant>

#include <chrono>
#include <functional>

class QWidget;

namespace kit::detail {

// Animates one property of `target` under the running kit::animate() block and returns true;
// returns false and does nothing outside one (or when animations are suppressed). `key` names the
// property: a newer animation of the same key replaces the older one, which then counts as not finished.
bool animateProperty(QWidget* target, const char* key, const QVariant& from, const QVariant& to,
                     std::function<void(const QVariant&)> apply);

// The duration of the innermost running kit::animate() block; zero outside one or when
// animations are suppressed.
std::chrono::milliseconds currentDuration();

// Stops a running animation of `key` on `target`, leaving the property where it is.
void stopProperty(QWidget* target, const char* key);

// The end value of a running animation of `key` on `target`; invalid when none runs.
QVariant runningTarget(const QWidget* target, const char* key);

} // namespace kit::detail
