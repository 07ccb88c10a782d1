#pragma once

#include "ExpressionNode.h"

#include <QColor>

#include <optional>
#include <utility>

// The operators of style expressions, made by the parser (ExpressionParser) and the classic
// forms' readers. Each takes its parsed operands; arity and literal operands are checked by the
// caller. Runtime type mismatches yield the error value, which every operator passes on.
namespace map::detail {

// Values, the zoom and the feature.
NodePtr makeLiteral(ExpressionValue value);
NodePtr makeZoom();
NodePtr makeGeometryType(); // "Point", "LineString", "Polygon" or "Unknown"; null without a feature
NodePtr makeId();
NodePtr makeGet(NodePtr key); // null when absent or when the key is no string
NodePtr makeHas(NodePtr key);
// ["let", ...]: the bindings are kept by the node; "var" nodes refer to them.
NodePtr makeLet(Nodes bindings, NodePtr body);
NodePtr makeVar(const ExpressionNode& binding);

// Decisions.
enum class Order { Less, LessOrEqual, Greater, GreaterOrEqual };
NodePtr makeEquals(NodePtr a, NodePtr b, bool negate);
// Numbers with numbers, strings with strings; anything else is an error, or false for the
// classic filter form (`falseOnMismatch`).
NodePtr makeOrder(Order order, NodePtr a, NodePtr b, bool falseOnMismatch);
NodePtr makeNot(NodePtr operand);
NodePtr makeAll(Nodes operands);
NodePtr makeAny(Nodes operands);
NodePtr makeIn(NodePtr needle, NodePtr haystack);
// `labels` pairs each label value with the index of its output.
NodePtr makeMatch(NodePtr input, std::vector<std::pair<ExpressionValue, int>> labels, Nodes outputs, NodePtr fallback);
NodePtr makeCase(Nodes conditions, Nodes outputs, NodePtr fallback);
NodePtr makeCoalesce(Nodes operands);

// Ramps over a numeric input. `stops` rise; a step has one output more than stops (the first is
// for input below the first stop). `fallback`, when given, stands in for an input that is no
// number (classic property functions); without it that is an error.
struct Curve {
    enum class Kind { Linear, Exponential, CubicBezier };
    Kind kind = Kind::Linear;
    double base = 1;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};
NodePtr makeStep(NodePtr input, std::vector<double> stops, Nodes outputs, NodePtr fallback = {});
NodePtr makeInterpolate(Curve curve, NodePtr input, std::vector<double> stops, Nodes outputs, NodePtr fallback = {});

// Conversions, assertions, text and arithmetic.
enum class Conversion { ToNumber, ToString, ToBoolean, ToColor, AssertNumber, AssertString, AssertBoolean };
NodePtr makeConversion(Conversion conversion, Nodes operands);
NodePtr makeConcat(Nodes operands);
NodePtr makeCaseChange(NodePtr operand, bool upper);
enum class Arithmetic { Add, Subtract, Multiply, Divide, Remainder, Power, Min, Max };
NodePtr makeArithmetic(Arithmetic arithmetic, Nodes operands);
enum class MathFunction { Abs, Floor, Ceil, Round, Sqrt };
NodePtr makeMath(MathFunction function, NodePtr operand);

// A node that depends on neither the zoom nor the feature, replaced by its value.
NodePtr fold(NodePtr node);

// A colour value, or a string read as a CSS colour.
std::optional<QColor> colorOf(const ExpressionValue& value);

} // namespace map::detail
