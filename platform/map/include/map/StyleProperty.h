#pragma once

#include "map/StyleExpression.h"

#include <optional>
#include <utility>

namespace map {

// A paint or layout property of a style layer, of type T: a constant, or an expression whose
// value is converted to T (the reader supplies the conversion). Where evaluation fails (an
// error, or a value that does not convert), the property's default stands in.
//
//   if (property.dependsOnFeature())   // per feature
//       value = property.evaluate(zoom, feature);
//   else                               // once per tile (once only when isConstant())
//       value = property.at(zoom);
//
// Copies share the expression; const, so any number of threads may evaluate at once.
template <class T>
class StyleProperty {
public:
    using Conversion = std::optional<T> (*)(const ExpressionValue&);

    StyleProperty(T constant = T()) : m_value(std::move(constant)) {}
    StyleProperty(StyleExpression expression, Conversion conversion, T fallback)
        : m_value(std::move(fallback)), m_expression(std::move(expression)), m_conversion(conversion)
    {
    }

    bool isConstant() const { return !m_expression; }
    bool dependsOnZoom() const { return m_expression && m_expression->dependsOnZoom(); }
    bool dependsOnFeature() const { return m_expression && m_expression->dependsOnFeature(); }
    // The constant, or the default of an expression.
    const T& constant() const { return m_value; }
    const std::optional<StyleExpression>& expression() const { return m_expression; }

    // The value at `zoom` without a feature (for one that depends on the feature: as for a
    // feature without id or properties).
    T at(double zoom) const { return evaluate(ExpressionContext{zoom, nullptr}); }
    T evaluate(double zoom, const FeatureAccess& feature) const { return evaluate(ExpressionContext{zoom, &feature}); }
    T evaluate(const ExpressionContext& context) const
    {
        if (!m_expression)
            return m_value;
        std::optional<T> value = m_conversion(m_expression->evaluate(context));
        return value ? std::move(*value) : m_value;
    }

private:
    T m_value;
    std::optional<StyleExpression> m_expression;
    Conversion m_conversion = nullptr;
};

} // namespace map
