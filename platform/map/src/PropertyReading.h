#pragma once

#include "ClassicFunction.h"
#include "ExpressionParser.h"

#include "map/StyleLayerProperties.h"

#include <QJsonValue>

#include <expected>

namespace map::detail {

// How the values of one kind of property are read.
template <class T>
struct PropertyKind {
    ExpressionType type = ExpressionType::Any;
    // Numbers, colours and number arrays blend in classic functions; other values step.
    bool interpolatable = false;
    // Strings stand for text with "{key}" tokens.
    bool tokens = false;
    std::optional<T> (*convert)(const ExpressionValue&) = nullptr;
};

// Conversions of expression values to property values; nothing when the value does not fit.
std::optional<double> numberValue(const ExpressionValue& value);   // finite numbers
std::optional<bool> booleanValue(const ExpressionValue& value);
std::optional<QColor> colorValue(const ExpressionValue& value);    // colours and CSS colour text
std::optional<QString> textValue(const ExpressionValue& value);    // any value as "to-string" writes it
std::optional<QStringList> textListValue(const ExpressionValue& value);       // arrays of strings
std::optional<QList<double>> dashValue(const ExpressionValue& value);   // arrays of lengths >= 0
std::optional<QPointF> offsetValue(const ExpressionValue& value);             // [x, y]
std::optional<LineCap> lineCapValue(const ExpressionValue& value);
std::optional<LineJoin> lineJoinValue(const ExpressionValue& value);
std::optional<SymbolPlacement> symbolPlacementValue(const ExpressionValue& value);
std::optional<TextAnchor> textAnchorValue(const ExpressionValue& value);
std::optional<TextTransform> textTransformValue(const ExpressionValue& value);

// The parsed expression of a property's JSON value: a constant, a classic function or an
// expression; for array properties a plain array (that names no operator) is a constant.
ParseResult parsePropertyValue(const QJsonValue& json, ExpressionType type, bool interpolatable, bool tokens);

// The property of a JSON value, or the problem with it. `fallback` stands in where evaluation
// fails; a property that may not depend on the feature (`dataDriven` false) fails to read when it does.
template <class T>
std::expected<StyleProperty<T>, QString> readProperty(const QJsonValue& json, const PropertyKind<T>& kind,
                                                      bool dataDriven, const T& fallback)
{
    if (json.isNull())
        return StyleProperty<T>(fallback);
    auto node = parsePropertyValue(json, kind.type, kind.interpolatable, kind.tokens);
    if (!node)
        return std::unexpected(node.error());
    StyleExpression expression(std::shared_ptr<const ExpressionNode>(std::move(*node)));
    if (!dataDriven && expression.dependsOnFeature())
        return std::unexpected(QStringLiteral("a value that depends on the feature where it may not"));
    if (const ExpressionValue* constant = expression.constantValue()) {
        if (constant->isError())
            return std::unexpected(QStringLiteral("an expression that always fails"));
        auto value = kind.convert(*constant);
        if (!value)
            return std::unexpected(QStringLiteral("unreadable value %1").arg(quoted(constant->toString())));
        return StyleProperty<T>(std::move(*value));
    }
    return StyleProperty<T>(std::move(expression), kind.convert, fallback);
}

} // namespace map::detail
