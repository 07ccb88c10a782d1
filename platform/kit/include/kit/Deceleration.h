#pragma once

#include <QPointF>

#include <chrono>

namespace kit {

// The glide of scrolled content after a flick: its speed falls by a constant factor (the rate)
// every millisecond until it is too slow to see, so it travels a finite distance in a finite time.
class Deceleration {
public:
    // Rates per millisecond: the usual glide, and a short one (paging-like lists, tests).
    static constexpr qreal normalRate = 0.998;
    static constexpr qreal fastRate = 0.99;
    // Below this speed (points per second) the glide stops.
    static constexpr qreal stopSpeed = 20;

    // `velocity` in points per second; a rate outside (0, 1) counts as the normal one.
    Deceleration(const QPointF& velocity, qreal rate);

    // How long the glide lasts; zero when it starts below the stopping speed.
    std::chrono::milliseconds duration() const { return m_duration; }

    // The distance travelled after `elapsed` (at most the whole glide's distance).
    QPointF distance(std::chrono::milliseconds elapsed) const;

    // The velocity (points per second) after `elapsed`; zero once the glide is over.
    QPointF velocity(std::chrono::milliseconds elapsed) const;

private:
    QPointF m_velocity; // points per millisecond
    qreal m_rate;
    std::chrono::milliseconds m_duration{0};
};

} // namespace kit
