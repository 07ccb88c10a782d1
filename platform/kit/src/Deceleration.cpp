/*
 * Models a fling that slows exponentially: each millisecond the velocity is multiplied by the
 * rate, until the speed falls to stopSpeed.
 */
#include "kit/Deceleration.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kit {

Deceleration::Deceleration(const QPointF& velocity, qreal rate)
    : m_velocity(std::isfinite(velocity.x()) && std::isfinite(velocity.y()) ? velocity / 1000.0 : QPointF())
    , m_rate(rate > 0 && rate < 1 ? rate : normalRate)
{
    const qreal speed = QLineF(QPointF(), m_velocity).length() * 1000.0;
    if (speed > stopSpeed)
        m_duration = std::chrono::milliseconds(qint64(std::ceil(std::log(stopSpeed / speed) / std::log(m_rate))));
}

QPointF Deceleration::distance(std::chrono::milliseconds elapsed) const
{
    const qreal t = qreal(std::clamp(elapsed, std::chrono::milliseconds(0), m_duration).count());
    // The integral of v·rate^t from 0 to t.
    return m_velocity * ((std::pow(m_rate, t) - 1) / std::log(m_rate));
}

QPointF Deceleration::velocity(std::chrono::milliseconds elapsed) const
{
    if (elapsed >= m_duration)
        return {};
    // Multiplying by 1000 converts back to per second; a negative elapsed time counts as 0.
    return m_velocity * 1000.0 * std::pow(m_rate, qreal(std::max<qint64>(0, elapsed.count())));
}

} // namespace kit
