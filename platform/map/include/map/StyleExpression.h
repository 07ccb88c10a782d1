#pragma once

#include "map/ExpressionValue.h"
#include "map/FeatureAccess.h"

#include <QJsonValue>
#include <QString>

#include <expected>
#include <memory>

namespace map {

namespace detail {
class ExpressionNode;
}

// What an expression is evaluated for: the zoom of the style and the feature, when there is one
// (without one, "get" gives null, "has" false, "geometry-type" and "id" null).
struct ExpressionContext {
    double zoom = 0;
    const FeatureAccess* feature = nullptr;
};

// An expression of the style format, parsed once and evaluated per feature: a tree of operators
// over literals, the zoom and the feature's id, geometry type and properties. Parts without the
// zoom or the feature are computed while parsing, and each expression knows whether it depends
// on the zoom and on the feature, so a caller evaluates one that depends on neither once, and one
// that depends only on the zoom once per tile.
//
// The operators read:
//   literals and ["literal", value]; ["zoom"], ["geometry-type"], ["id"];
//   ["get", key], ["has", key]; ["let", name, value, ..., body], ["var", name];
//   ["==", a, b], ["!=", a, b] (values of different types are unequal), ["<", a, b], ["<=", ...],
//   [">", ...], [">=", ...] (two numbers or two strings, else an error);
//   ["!", b], ["all", ...], ["any", ...]; ["in", needle, array or string];
//   ["match", input, label, output, ..., fallback] (labels are literals or arrays of literals);
//   ["case", condition, output, ..., fallback]; ["coalesce", ...] (the first that is not null);
//   ["step", input, output0, stop1, output1, ...];
//   ["interpolate", ["linear"] | ["exponential", base] | ["cubic-bezier", x1, y1, x2, y2], input,
//    stop1, output1, ...] over numbers, colours (in RGB) and arrays of numbers;
//   ["to-number", ...], ["to-string", v], ["to-boolean", v], ["to-color", ...],
//   ["number", ...], ["string", ...], ["boolean", ...] (assertions with fallbacks);
//   ["concat", ...], ["downcase", s], ["upcase", s], ["format", text, options, ...] (its text),
//   ["image", name] (the name); ["+", ...], ["-", a, b], ["*", ...], ["/", a, b], ["%", a, b],
//   ["^", a, b], ["min", ...], ["max", ...], ["abs", x], ["floor", x], ["ceil", x],
//   ["round", x], ["sqrt", x].
// A filter (parseFilter) also takes the classic forms:
//   ["==", key, v], ["!=", key, v], ["<", key, v] ..., ["in", key, v...], ["!in", key, v...],
//   ["has", key], ["!has", key], ["all", ...], ["any", ...], ["none", ...], with the keys
//   "$type" (the geometry type) and "$id".
// Anything else fails to parse with a text naming it; so do wrong argument counts, nesting
// deeper than kMaxDepth and more than kMaxItems array items in one expression.
//
// Immutable once made: copies share the tree, and any number of threads may evaluate at once.
class StyleExpression {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxItems = 4096;

    // What the value is read as. Literal strings read as colours where a colour is expected,
    // and literals of another type than the expected one fail to parse.
    enum class Type { Any, Boolean, Number, String, Color, Array };

    // The expression, or the problem with it in a short English text for the style's warnings.
    static std::expected<StyleExpression, QString> parse(const QJsonValue& json, Type expected = Type::Any);
    static std::expected<StyleExpression, QString> parseFilter(const QJsonValue& json);
    static StyleExpression literal(ExpressionValue value);

    // For the style reader, which builds trees of its own (classic functions).
    explicit StyleExpression(std::shared_ptr<const detail::ExpressionNode> root);

    ExpressionValue evaluate(const ExpressionContext& context) const;
    ExpressionValue evaluate(double zoom, const FeatureAccess* feature = nullptr) const
    {
        return evaluate(ExpressionContext{zoom, feature});
    }

    bool dependsOnZoom() const;
    bool dependsOnFeature() const;
    bool isConstant() const { return !dependsOnZoom() && !dependsOnFeature(); }
    // The value of a constant expression (computed while parsing), nullptr for any other.
    const ExpressionValue* constantValue() const;

private:
    std::shared_ptr<const detail::ExpressionNode> m_root;
};

} // namespace map
