#include "ValueAnimation.h"

#include <QVariantAnimation>

namespace kit {

QVariantAnimation* startValueAnimation(QObject* owner, const ValueAnimation& spec, QObject* context,
                                       std::function<void(const QVariant&)> step,
                                       std::function<void(QVariantAnimation*)> finished)
{
    auto* animation = new QVariantAnimation(owner);
    if (!spec.name.isEmpty())
        animation->setObjectName(spec.name);
    animation->setStartValue(spec.from);
    animation->setEndValue(spec.to);
    animation->setDuration(spec.durationMs);
    animation->setEasingCurve(spec.curve);
    QObject* receiver = context ? context : animation;
    QObject::connect(animation, &QVariantAnimation::valueChanged, receiver,
                     [step = std::move(step)](const QVariant& value) { step(value); });
    QObject::connect(animation, &QAbstractAnimation::finished, receiver,
                     [animation, finished = std::move(finished)] { finished(animation); });
    animation->start();
    return animation;
}

} // namespace kit
