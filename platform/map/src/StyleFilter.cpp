/*
 * Layer filter. It keeps an expression only when that expression can reject something; a filter
 * that is constantly true stores nothing and matches everything without evaluating.
 */
#include "map/StyleFilter.h"

#include "map/GeoJsonFeatureAccess.h"

namespace map {

namespace {

bool isTrue(const ExpressionValue& value)
{
    // Only a boolean true matches, so non-boolean results and errors count as no match.
    const bool* boolean = value.boolean();
    return boolean && *boolean;
}

} // namespace

std::expected<StyleFilter, QString> StyleFilter::parse(const QJsonValue& json)
{
    auto expression = StyleExpression::parseFilter(json);
    if (!expression)
        return std::unexpected(expression.error());
    StyleFilter filter;
    const ExpressionValue* constant = expression->constantValue();
    // A constant false is kept, so that filter rejects every feature.
    if (!constant || !isTrue(*constant))
        filter.m_expression = std::move(*expression);
    return filter;
}

bool StyleFilter::matches(const FeatureAccess& feature, double zoom) const
{
    return !m_expression || isTrue(m_expression->evaluate(zoom, &feature));
}

bool StyleFilter::matches(const Feature& feature, double zoom) const
{
    // A GeoJSON feature is wrapped in a feature-access adapter and goes through the same
    // evaluation.
    return !m_expression || matches(GeoJsonFeatureAccess(feature), zoom);
}

bool StyleFilter::matchesAt(double zoom) const
{
    return !m_expression || isTrue(m_expression->evaluate(zoom));
}

} // namespace map
