/*
 * Turns a classic style function, an object with stops, into an expression node: the function's
 * type selects an interpolate, step, match or coalesce node, whose input is the zoom or, with a
 * "property", a lookup of that property. The output of each stop and the default are parsed as
 * literals of the property's type, or as token text when the options ask for it. tokenText splits
 * text on braced keys into literal pieces and property lookups joined by a concat node. Every
 * rejection returns a short description of what is not supported.
 */
#include "ClassicFunction.h"

#include "ExpressionNodes.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace map::detail {

namespace {

enum class Kind { Exponential, Interval, Categorical, Identity };

// Without a "type", values that blend default to exponential and others to interval; an unknown
// type name yields nullopt, which the caller reports.
std::optional<Kind> kindOf(const QJsonObject& function, const ClassicOptions& options)
{
    const QJsonValue type = function.value(QLatin1String("type"));
    if (type.isUndefined())
        return options.interpolatable ? Kind::Exponential : Kind::Interval;
    const QString name = type.toString();
    if (name == QLatin1String("exponential"))
        return Kind::Exponential;
    if (name == QLatin1String("interval"))
        return Kind::Interval;
    if (name == QLatin1String("categorical"))
        return Kind::Categorical;
    if (name == QLatin1String("identity"))
        return Kind::Identity;
    return std::nullopt;
}

ParseResult output(ExpressionParser& parser, const QJsonValue& json, const ClassicOptions& options)
{
    // Only strings become token text; other JSON values are parsed as literals even when tokens
    // are on.
    if (options.tokens && json.isString())
        return tokenText(json.toString());
    return parser.literal(json, options.type);
}

} // namespace

ParseResult parseClassicFunction(ExpressionParser& parser, const QJsonObject& function, const ClassicOptions& options)
{
    const auto kind = kindOf(function, options);
    if (!kind)
        return std::unexpected(QStringLiteral("function of type %1").arg(quoted(function.value(QLatin1String("type")).toString())));
    const QJsonValue colourSpace = function.value(QLatin1String("colorSpace"));
    if (!colourSpace.isUndefined() && colourSpace != QLatin1String("rgb"))
        return std::unexpected(QStringLiteral("function in colour space %1").arg(quoted(colourSpace.toString())));
    const QJsonValue property = function.value(QLatin1String("property"));
    if (!property.isUndefined() && !property.isString())
        return std::unexpected(QStringLiteral("function with a property that is no string"));
    const bool onProperty = property.isString();
    // A lambda, because each call must build fresh nodes that are moved into the result.
    const auto input = [&]() { return onProperty ? makeGet(makeLiteral(property.toString())) : makeZoom(); };

    // What stands in for a missing property or one of another type: the function's default, or
    // else the property's own.
    NodePtr fallback;
    // Three cases: a given default is parsed like a stop output; a property function without one
    // falls back to an error value; a zoom function without one leaves fallback null.
    if (function.contains(QLatin1String("default"))) {
        auto value = output(parser, function.value(QLatin1String("default")), options);
        if (!value)
            return value;
        fallback = std::move(*value);
    } else if (onProperty) {
        fallback = makeLiteral(ExpressionValue::error());
    }
    // An identity function yields the property's value, or the fallback when the value is missing
    // or of another type.
    if (*kind == Kind::Identity) {
        if (!onProperty)
            return std::unexpected(QStringLiteral("identity function without a property"));
        Nodes operands;
        operands.push_back(input());
        operands.push_back(std::move(fallback));
        return makeCoalesce(std::move(operands));
    }

    const QJsonArray stops = function.value(QLatin1String("stops")).toArray();
    // The stop count is checked against maxStops and must also be accepted by the parser's spend.
    if (stops.isEmpty() || std::size_t(stops.size()) > options.maxStops || !parser.spend(stops.size()))
        return std::unexpected(QStringLiteral("function without stops or with more than %1").arg(options.maxStops));
    std::vector<double> inputs;
    std::vector<std::pair<ExpressionValue, int>> labels;
    Nodes outputs;
    for (const auto& stopJson : stops) {
        const QJsonArray stop = stopJson.toArray();
        if (stop.size() != 2)
            return std::unexpected(QStringLiteral("function stops must be pairs"));
        const QJsonValue in = stop.at(0);
        if (in.isObject())
            return std::unexpected(QStringLiteral("zoom-and-property function"));
        if (*kind == Kind::Categorical) {
            if (!in.isString() && !in.isDouble() && !in.isBool())
                return std::unexpected(QStringLiteral("categorical stops must have literal inputs"));
            // Each category is paired with the index of the output it selects, taken before that
            // output is pushed.
            labels.emplace_back(ExpressionValue::fromJson(in), int(outputs.size()));
        } else {
            // Numeric inputs must be finite and must not fall: [0, 5, 5] passes, [0, 5, 3] fails.
            if (!in.isDouble() || !std::isfinite(in.toDouble()) || (!inputs.empty() && in.toDouble() < inputs.back()))
                return std::unexpected(QStringLiteral("function stop inputs must be rising numbers"));
            inputs.push_back(in.toDouble());
        }
        auto value = output(parser, stop.at(1), options);
        if (!value)
            return value;
        outputs.push_back(std::move(*value));
    }

    switch (*kind) {
    case Kind::Exponential: {
        const QJsonValue baseJson = function.value(QLatin1String("base"));
        // A missing base means 1; one that is no number reads as -1 and so fails the check below.
        const double base = baseJson.isUndefined() ? 1.0 : baseJson.toDouble(-1);
        if (!options.interpolatable || !(base > 0) || !std::isfinite(base))
            return std::unexpected(QStringLiteral("exponential function over values that do not blend, or with a bad base"));
        return makeInterpolate({Curve::Kind::Exponential, base}, input(), std::move(inputs), std::move(outputs),
                               std::move(fallback));
    }
    case Kind::Interval:
        // Dropping the first input leaves one fewer threshold than outputs: stops at 0, 10 and 20
        // give thresholds 10 and 20 for three outputs.
        inputs.erase(inputs.begin());
        return makeStep(input(), std::move(inputs), std::move(outputs), std::move(fallback));
    case Kind::Categorical:
        return makeMatch(input(), std::move(labels), std::move(outputs),
                         fallback ? std::move(fallback) : makeLiteral(ExpressionValue()));
    case Kind::Identity:
        break;
    }
    // Reached only by the identity case, which has already returned above.
    return std::unexpected(QStringLiteral("function"));
}

NodePtr tokenText(const QString& text)
{
    // A token is a run of at least one character other than braces between braces, so "{}" stays
    // literal; the pattern is compiled once.
    static const QRegularExpression token(QStringLiteral("\\{([^{}]+)\\}"));
    Nodes pieces;
    qsizetype last = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedStart() > last)
            pieces.push_back(makeLiteral(text.mid(last, match.capturedStart() - last)));
        pieces.push_back(makeGet(makeLiteral(match.captured(1))));
        last = match.capturedEnd();
    }
    // E.g. "{name} St" becomes a lookup of name followed by the literal " St"; text with no token
    // stays one literal.
    if (pieces.empty())
        return makeLiteral(text);
    if (last < text.size())
        pieces.push_back(makeLiteral(text.mid(last)));
    return makeConcat(std::move(pieces));
}

} // namespace map::detail
