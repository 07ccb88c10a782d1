#pragma once

#include <QEasingCurve>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QVariantAnimation;

namespace kit {

// What a value animation runs: from one value to another over a duration along a curve, and the
// object name it is found by (empty: none).
struct ValueAnimation {
    QVariant from;
    QVariant to;
    int durationMs = 1;
    QEasingCurve curve;
    QString name;
};

// Starts `animation` as a child of `owner`: `step` gets every value and `finished` runs when the
// end is reached (not when the animation is stopped), both while `context` (null: the animation
// itself) lives. The animation stays until its owner deletes it or `finished` does.
//
// Main thread only.
QVariantAnimation* startValueAnimation(QObject* owner, const ValueAnimation& animation, QObject* context,
                                       std::function<void(const QVariant&)> step,
                                       std::function<void(QVariantAnimation*)> finished);

} // namespace kit
