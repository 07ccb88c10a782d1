/*
 * Builds a QVariantAnimation from the settings, connects its value and finish signals to the
 * caller's callbacks, and starts it at once.
 */
#include "ValueAnimation.h"

#include <QVariantAnimation>

namespace kit {

QVariantAnimation* startValueAnimation(QObject* owner, const ValueAnimation& settings, QObject* context,
                                       std::function<void(const QVariant&)> step,
                                       std::function<void(QVariantAnimation*)> finished)
{
    auto* animation = new QVariantAnimation(owner);
    if (!settings.name.isEmpty())
        animation->setObjectName(settings.name);
    animation->setStartValue(settings.from);
    animation->setEndValue(settings.to);
    animation->setDuration(settings.durationMs);
    animation->setEasingCurve(settings.curve);
    // Connections made against the receiver are dropped when it is destroyed. With a context, the
    // callbacks stop once that object is gone; without one, they last as long as the animation.
    QObject* receiver = context ? context : animation;
    QObject::connect(animation, &QVariantAnimation::valueChanged, receiver,
                     [step = std::move(step)](const QVariant& value) { step(value); });
    QObject::connect(animation, &QAbstractAnimation::finished, receiver,
                     [animation, finished = std::move(finished)] { finished(animation); });
    animation->start();
    return animation;
}

} // namespace kit
