/*
 * Wraps a parsed expression tree behind a shared, const root node. Parsing goes through
 * ExpressionParser, a parse failure passes its message through unchanged, and evaluation and
 * dependence queries are delegated to the root. Copies of a StyleExpression share one tree.
 */
#include "map/StyleExpression.h"

#include "ExpressionNodes.h"
#include "ExpressionParser.h"

namespace map {

namespace {

std::expected<StyleExpression, QString> expressionOf(detail::ParseResult node)
{
    if (!node)
        return std::unexpected(node.error());
    // The parser's result is moved into a shared pointer to const, so copies share the tree rather
    // than duplicating it.
    return StyleExpression(std::shared_ptr<const detail::ExpressionNode>(std::move(*node)));
}

} // namespace

std::expected<StyleExpression, QString> StyleExpression::parse(const QJsonValue& json, Type expected)
{
    return expressionOf(detail::ExpressionParser().parse(json, expected));
}

std::expected<StyleExpression, QString> StyleExpression::parseFilter(const QJsonValue& json)
{
    return expressionOf(detail::ExpressionParser().parseFilter(json));
}

StyleExpression StyleExpression::literal(ExpressionValue value)
{
    return StyleExpression(detail::makeLiteral(std::move(value)));
}

StyleExpression::StyleExpression(std::shared_ptr<const detail::ExpressionNode> root) : m_root(std::move(root)) {}

ExpressionValue StyleExpression::evaluate(const ExpressionContext& context) const
{
    return m_root->evaluate(context);
}

bool StyleExpression::dependsOnZoom() const
{
    // dependence() is a bit set; the zoom and feature bits are tested separately.
    return (m_root->dependence() & detail::kOnZoom) != 0;
}

bool StyleExpression::dependsOnFeature() const
{
    return (m_root->dependence() & detail::kOnFeature) != 0;
}

const ExpressionValue* StyleExpression::constantValue() const
{
    // The root's literal value, or null when the root is not a constant; readers use null to
    // choose evaluation per feature.
    return m_root->literal();
}

} // namespace map
