// "step" and "interpolate": outputs chosen or blended by a numeric input.
#include "ExpressionNodes.h"

#include <algorithm>
#include <cmath>

namespace map::detail {

namespace {

// Evaluates ramp expressions by placing a numeric input among ascending stop values. Step returns
// the output of the interval the input falls in, and Interpolate blends the outputs on either side
// of it. Both share Ramp, which holds the input, stops, outputs and an optional fallback that is
// evaluated when the input is not a number. Interpolate turns the input's position between two
// stops into a fraction through a linear, exponential or cubic Bézier curve. mix then blends
// numbers, numeric arrays or colours by that fraction.
double mix(double a, double b, double t)
{
    // t is not clamped, so values outside 0..1 extrapolate; with t = 0.25, mix(10, 20) gives 12.5.
    return a + (b - a) * t;
}

// The blend of two outputs: numbers, colours (component by component, in RGB) or arrays of
// numbers of one length; an error for anything else.
ExpressionValue mix(const ExpressionValue& a, const ExpressionValue& b, double t)
{
    // A number paired with a non-number falls through to the array and colour checks below.
    if (a.number() && b.number())
        return mix(*a.number(), *b.number(), t);
    if (a.array() && b.array()) {
        const auto& from = *a.array();
        const auto& to = *b.array();
        // Arrays of different lengths, or with any non-number element, give an error rather than a
        // partial blend.
        if (from.size() != to.size())
            return ExpressionValue::error();
        ExpressionArray values;
        values.reserve(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (!from[i].number() || !to[i].number())
                return ExpressionValue::error();
            values.emplace_back(mix(*from[i].number(), *to[i].number(), t));
        }
        return values;
    }
    // Any pair that is neither two numbers nor two arrays is tried as colours and blended per
    // float channel, alpha included; half way from opaque red to transparent blue gives (0.5, 0,
    // 0.5, 0.5).
    const auto from = colorOf(a);
    const auto to = colorOf(b);
    if (!from || !to)
        return ExpressionValue::error();
    return QColor::fromRgbF(float(mix(from->redF(), to->redF(), t)), float(mix(from->greenF(), to->greenF(), t)),
                            float(mix(from->blueF(), to->blueF(), t)), float(mix(from->alphaF(), to->alphaF(), t)));
}

// The y of the unit cubic Bézier curve through (0,0), (x1,y1), (x2,y2), (1,1) at x.
double bezier(const Curve& curve, double x)
{
    // One coordinate of the Bézier at parameter t, with its end control values fixed at 0 and 1.
    const auto at = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double low = 0;
    double high = 1;
    // Bisects on the parameter, starting at t = x, until the curve's x is within 1e-7 of the input
    // or 40 halvings are done; this relies on x rising with t, as it does when x1 and x2 lie in
    // 0..1.
    double t = x;
    for (int i = 0; i < 40; ++i) {
        const double value = at(curve.x1, curve.x2, t);
        if (std::abs(value - x) < 1e-7)
            break;
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return at(curve.y1, curve.y2, t);
}

// The fraction of the way from lower to upper after the curve is applied; equal stops, or a NaN
// span, give 1, that is, the upper output.
double progress(const Curve& curve, double lower, double upper, double x)
{
    const double span = upper - lower;
    if (!(span > 0))
        return 1;
    const double linear = (x - lower) / span;
    switch (curve.kind) {
    case Curve::Kind::Linear:
        return linear;
    case Curve::Kind::Exponential:
        // For base 2, stops 0 and 2 and x = 1, this is (2 − 1) / (4 − 1) = 1/3, rising slowly and
        // then fast; base 1 would divide 0 by 0, so it is taken as linear.
        return curve.base == 1 ? linear : (std::pow(curve.base, x - lower) - 1) / (std::pow(curve.base, span) - 1);
    case Curve::Kind::CubicBezier:
        return bezier(curve, linear);
    }
    // Reached only for a kind value outside the listed ones.
    return linear;
}

// Its dependence is the bitwise union of the input's, every output's and the fallback's.
class Ramp : public ExpressionNode {
public:
    // input must not be null because it is dereferenced here, while fallback may be null.
    Ramp(NodePtr input, std::vector<double> stops, Nodes outputs, NodePtr fallback)
        : ExpressionNode(input->dependence() | dependenceOf(outputs) | (fallback ? fallback->dependence() : 0)),
          m_input(std::move(input)), m_stops(std::move(stops)), m_outputs(std::move(outputs)),
          m_fallback(std::move(fallback))
    {
    }

protected:
    // The input, or nothing after putting into `result` what stands for an input that is no number.
    std::optional<double> input(const ExpressionContext& context, ExpressionValue& result) const
    {
        const ExpressionValue value = m_input->evaluate(context);
        if (const double* number = value.number())
            return *number;
        // Without a fallback, a non-number input makes the whole ramp an error.
        result = m_fallback ? m_fallback->evaluate(context) : ExpressionValue::error();
        return std::nullopt;
    }

    NodePtr m_input;
    std::vector<double> m_stops;
    Nodes m_outputs;
    NodePtr m_fallback;
};

class Step final : public Ramp {
public:
    using Ramp::Ramp;
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        ExpressionValue result;
        const auto x = input(context, result);
        if (!x)
            return result;
        // upper_bound counts the stops that are ≤ x, so an input equal to a stop already takes the
        // next output; with stops {10, 20}, x = 5 gives outputs[0] and x = 20 gives outputs[2].
        // Step therefore needs one more output than stops.
        const auto passed = std::upper_bound(m_stops.begin(), m_stops.end(), *x) - m_stops.begin();
        return m_outputs[std::size_t(passed)]->evaluate(context);
    }
};

class Interpolate final : public Ramp {
public:
    Interpolate(Curve curve, NodePtr input, std::vector<double> stops, Nodes outputs, NodePtr fallback)
        : Ramp(std::move(input), std::move(stops), std::move(outputs), std::move(fallback)), m_curve(curve)
    {
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        ExpressionValue result;
        const auto x = input(context, result);
        if (!x)
            return result;
        // Inputs outside the stops clamp to the end outputs and are never extrapolated, and a
        // single stop always gives its one output.
        if (m_stops.size() == 1 || *x <= m_stops.front())
            return m_outputs.front()->evaluate(context);
        if (*x >= m_stops.back())
            return m_outputs.back()->evaluate(context);
        // Here front < x < back, so upper lies in 1..size−1 and outputs run parallel to stops;
        // with stops {0, 10, 20} and x = 15, upper is 2, lower is 1, and a linear curve gives 0.5.
        const auto upper = std::size_t(std::upper_bound(m_stops.begin(), m_stops.end(), *x) - m_stops.begin());
        const auto lower = upper - 1;
        const ExpressionValue from = m_outputs[lower]->evaluate(context);
        const ExpressionValue to = m_outputs[upper]->evaluate(context);
        // An error from either side is returned as it is, the lower output's first.
        if (from.isError())
            return from;
        if (to.isError())
            return to;
        return mix(from, to, progress(m_curve, m_stops[lower], m_stops[upper], *x));
    }

private:
    Curve m_curve;
};

} // namespace

NodePtr makeStep(NodePtr input, std::vector<double> stops, Nodes outputs, NodePtr fallback)
{
    return std::make_unique<Step>(std::move(input), std::move(stops), std::move(outputs), std::move(fallback));
}

NodePtr makeInterpolate(Curve curve, NodePtr input, std::vector<double> stops, Nodes outputs, NodePtr fallback)
{
    return std::make_unique<Interpolate>(curve, std::move(input), std::move(stops), std::move(outputs),
                                         std::move(fallback));
}

} // namespace map::detail
