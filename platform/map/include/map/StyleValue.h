#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace map {

namespace detail {
inline double mix(double a, double b, double t) { return a + (b - a) * t; }
inline QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(mix(a.redF(), b.redF(), t)), float(mix(a.greenF(), b.greenF(), t)),
                            float(mix(a.blueF(), b.blueF(), t)), float(mix(a.alphaF(), b.alphaF(), t)));
}
} // namespace detail

// A paint value of a style layer: a constant, or a curve over the zoom given by stops
// (zoom, value) in rising zoom order. Between two stops the value is interpolated, with
// the progress t = (base^(z - z0) - 1) / (base^(z1 - z0) - 1) (linear for base 1); below
// the first stop and above the last the end values hold.
template <class T>
class StyleValue {
public:
    StyleValue(T constant = T()) : m_stops{{0.0, std::move(constant)}} {}
    StyleValue(std::vector<std::pair<double, T>> stops, double base) : m_stops(std::move(stops)), m_base(base) {}

    bool isConstant() const { return m_stops.size() == 1; }
    const std::vector<std::pair<double, T>>& stops() const { return m_stops; }
    double base() const { return m_base; }

    T at(double zoom) const
    {
        if (m_stops.size() == 1 || zoom <= m_stops.front().first)
            return m_stops.front().second;
        if (zoom >= m_stops.back().first)
            return m_stops.back().second;
        const auto upper = std::upper_bound(m_stops.begin(), m_stops.end(), zoom,
                                            [](double z, const auto& stop) { return z < stop.first; });
        const auto lower = upper - 1;
        const double span = upper->first - lower->first;
        double t = span > 0 ? (zoom - lower->first) / span : 1.0;
        if (m_base != 1.0 && span > 0)
            t = (std::pow(m_base, zoom - lower->first) - 1) / (std::pow(m_base, span) - 1);
        return detail::mix(lower->second, upper->second, t);
    }

private:
    std::vector<std::pair<double, T>> m_stops;
    double m_base = 1.0;
};

} // namespace map
