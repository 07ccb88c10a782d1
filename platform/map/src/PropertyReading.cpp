/*
 * Converts evaluated expression values into typed style property values, and turns a property's
 * JSON into a parsed expression tree. Each converter returns nothing when the value has the wrong
 * kind or range, and the caller then reports the value as unreadable. The enum converters share
 * one name-table lookup. parsePropertyValue picks the reading path: JSON objects are classic
 * functions, strings of token properties become token text, plain arrays of array-typed properties
 * are literals, and everything else goes through the expression parser.
 */
#include "PropertyReading.h"

#include "ExpressionNodes.h"
#include "map/Style.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <utility>

namespace map::detail {

namespace {

// Linear search of the table for the value's string. A value that is not a string, or a name
// missing from the table, gives nothing; the first matching entry wins.
template <class E, std::size_t N>
std::optional<E> enumValue(const ExpressionValue& value, const std::pair<const char*, E> (&names)[N])
{
    const QString* text = value.string();
    if (!text)
        return std::nullopt;
    for (const auto& [name, enumerator] : names) {
        if (*text == QLatin1String(name))
            return enumerator;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> numberValue(const ExpressionValue& value)
{
    const double* number = value.number();
    // NaN and infinite numbers are refused as if the value were not a number.
    return number && std::isfinite(*number) ? std::optional<double>(*number) : std::nullopt;
}

std::optional<bool> booleanValue(const ExpressionValue& value)
{
    const bool* boolean = value.boolean();
    return boolean ? std::optional<bool>(*boolean) : std::nullopt;
}

std::optional<QColor> colorValue(const ExpressionValue& value)
{
    return colorOf(value);
}

std::optional<QString> textValue(const ExpressionValue& value)
{
    // Any value except an error is accepted, written out through toString.
    return value.isError() ? std::nullopt : std::optional<QString>(value.toString());
}

std::optional<QStringList> textListValue(const ExpressionValue& value)
{
    const ExpressionArray* items = value.array();
    if (!items)
        return std::nullopt;
    QStringList texts;
    for (const auto& item : *items) {
        // A single non-string item rejects the whole list rather than being skipped; an empty
        // array gives an empty list.
        if (!item.string())
            return std::nullopt;
        texts.append(*item.string());
    }
    return texts;
}

std::optional<QList<double>> dashValue(const ExpressionValue& value)
{
    const ExpressionArray* items = value.array();
    if (!items)
        return std::nullopt;
    QList<double> lengths;
    for (const auto& item : *items) {
        const auto length = numberValue(item);
        // One negative or non-finite length rejects the whole pattern, so [2, -1] gives nothing;
        // an empty array gives an empty pattern.
        if (!length || *length < 0)
            return std::nullopt;
        lengths.append(*length);
    }
    return lengths;
}

std::optional<QPointF> offsetValue(const ExpressionValue& value)
{
    const ExpressionArray* items = value.array();
    // Exactly two items are needed, so [1, 2, 3] is refused even though its first two items would
    // fit.
    if (!items || items->size() != 2)
        return std::nullopt;
    const auto x = numberValue((*items)[0]);
    const auto y = numberValue((*items)[1]);
    return x && y ? std::optional<QPointF>(QPointF(*x, *y)) : std::nullopt;
}

std::optional<LineCap> lineCapValue(const ExpressionValue& value)
{
    static const std::pair<const char*, LineCap> names[] = {
        {"butt", LineCap::Butt}, {"round", LineCap::Round}, {"square", LineCap::Square}};
    return enumValue(value, names);
}

std::optional<LineJoin> lineJoinValue(const ExpressionValue& value)
{
    static const std::pair<const char*, LineJoin> names[] = {
        {"bevel", LineJoin::Bevel}, {"round", LineJoin::Round}, {"miter", LineJoin::Miter}};
    return enumValue(value, names);
}

std::optional<SymbolPlacement> symbolPlacementValue(const ExpressionValue& value)
{
    static const std::pair<const char*, SymbolPlacement> names[] = {
        {"point", SymbolPlacement::Point}, {"line", SymbolPlacement::Line}, {"line-center", SymbolPlacement::LineCenter}};
    return enumValue(value, names);
}

std::optional<TextAnchor> textAnchorValue(const ExpressionValue& value)
{
    static const std::pair<const char*, TextAnchor> names[] = {
        {"center", TextAnchor::Center},         {"left", TextAnchor::Left},
        {"right", TextAnchor::Right},           {"top", TextAnchor::Top},
        {"bottom", TextAnchor::Bottom},         {"top-left", TextAnchor::TopLeft},
        {"top-right", TextAnchor::TopRight},    {"bottom-left", TextAnchor::BottomLeft},
        {"bottom-right", TextAnchor::BottomRight}};
    return enumValue(value, names);
}

std::optional<TextTransform> textTransformValue(const ExpressionValue& value)
{
    static const std::pair<const char*, TextTransform> names[] = {
        {"none", TextTransform::None}, {"uppercase", TextTransform::Uppercase}, {"lowercase", TextTransform::Lowercase}};
    return enumValue(value, names);
}

ParseResult parsePropertyValue(const QJsonValue& json, ExpressionType type, bool interpolatable, bool tokens)
{
    ExpressionParser parser;
    if (json.isObject())
        return parseClassicFunction(parser, json.toObject(), {type, interpolatable, tokens, std::size_t(Style::kMaxStops)});
    // Only token properties turn a plain string into token text; for other properties a string
    // goes to the parser below.
    if (json.isString() && tokens)
        return tokenText(json.toString());
    const QJsonArray array = json.toArray();
    // toArray gives an empty array for non-arrays, so `names` is false for them. An array whose
    // first item is an operator name is an expression: ["get", "dash"] is parsed, while [2, 1] is
    // not.
    const bool names = !array.isEmpty() && array.at(0).isString() && ExpressionParser::isOperator(array.at(0).toString());
    // A plain array of an array-typed property becomes a literal instead of being parsed as an
    // expression.
    if (type == ExpressionType::Array && json.isArray() && !names)
        return parser.literal(json, type);
    return parser.parse(json, type);
}

} // namespace map::detail
