/*
 * Turns style JSON into node trees by recursive descent. parse() and parseFilter() enter
 * expression() or filter(). expression() treats a non-array as a literal; for an array it looks
 * the operator name up in a static table of arity limits and member-function handlers. Each
 * handler parses its operands back through expression() at one more depth and builds a node with
 * the make* functions, and expression() passes every operator node through fold. Two pieces of
 * state are shared across the whole recursion: m_items, the running item count checked by spend(),
 * and m_scope, the "let" variables that "var" can see.
 */
#include "ExpressionParser.h"

#include "CssColor.h"
#include "ExpressionNodes.h"

#include <QHash>
#include <QJsonObject>

#include <cmath>

namespace map::detail {

namespace {

// Marks an operator with no upper limit on its arguments in the Operator table; expression() skips
// the maximum check when it sees it.
constexpr int kAnyCount = -1;

QString arityProblem(const QString& name)
{
    return QStringLiteral("wrong number of arguments to %1").arg(quoted(name));
}

// Used in error messages, as in "a string where a number is expected"; Any falls through to the
// generic "a value".
QString expectedName(ExpressionType type)
{
    switch (type) {
    case ExpressionType::Boolean:
        return QStringLiteral("a boolean");
    case ExpressionType::Number:
        return QStringLiteral("a number");
    case ExpressionType::String:
        return QStringLiteral("a string");
    case ExpressionType::Color:
        return QStringLiteral("a colour");
    case ExpressionType::Array:
        return QStringLiteral("an array");
    case ExpressionType::Any:
        break;
    }
    return QStringLiteral("a value");
}

// A literal as the expected type: strings become colours where colours are expected; another
// type than the expected one is a problem (null passes: the property then keeps its default).
std::expected<ExpressionValue, QString> typed(ExpressionValue value, ExpressionType expected)
{
    using Type = ExpressionValue::Type;
    // Stays true for Any, so any value passes unchanged when nothing in particular is expected.
    bool fits = true;
    switch (expected) {
    case ExpressionType::Any:
        break;
    case ExpressionType::Boolean:
        fits = value.type() == Type::Boolean;
        break;
    case ExpressionType::Number:
        fits = value.type() == Type::Number;
        break;
    case ExpressionType::String:
        fits = value.type() == Type::String;
        break;
    case ExpressionType::Array:
        fits = value.type() == Type::Array;
        break;
    case ExpressionType::Color:
        // Only a string is parsed as CSS here; a colour value falls through to the type check
        // below, and a string that is no colour is an error rather than a null.
        if (const auto* text = value.string()) {
            const auto colour = parseCssColor(*text);
            if (!colour)
                return std::unexpected(QStringLiteral("unreadable colour %1").arg(quoted(*text)));
            return ExpressionValue(*colour);
        }
        fits = value.type() == Type::Color;
        break;
    }
    // A null of any type passes, so a null where a number is expected is returned as it is rather
    // than reported.
    if (!fits && !value.isNull())
        return std::unexpected(QStringLiteral("%1 where %2 is expected").arg(typeName(value.type()), expectedName(expected)));
    return value;
}

// The number of array items and object members in `json`, all levels down.
qsizetype itemCount(const QJsonValue& json)
{
    // Each nested array item or object member counts once, plus its own contents; for [1, [2, 3]]
    // the count is 1 + (1 + 2) = 4, and a scalar counts 0.
    qsizetype count = 0;
    if (json.isArray()) {
        for (const auto& item : json.toArray())
            count += 1 + itemCount(item);
    } else if (json.isObject()) {
        for (const auto& member : json.toObject())
            count += 1 + itemCount(member);
    }
    return count;
}

bool isClassicComparison(const QString& name)
{
    static const QStringList names{QStringLiteral("=="), QStringLiteral("!="), QStringLiteral("<"),
                                   QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    return names.contains(name);
}

// Whether a filter array is of the classic form, which names a property by a plain string.
bool isClassicFilter(const QJsonArray& array, const QString& name)
{
    // The negated classic forms have no expression counterpart, so they are classic whatever their
    // operands are.
    if (name == QLatin1String("!in") || name == QLatin1String("!has"))
        return true;
    // Classic forms name a property by a plain string in the second position, so ["==", ["get",
    // "x"], 1] is never classic.
    const bool keyed = array.size() >= 2 && array.at(1).isString();
    if (name == QLatin1String("has"))
        return keyed;
    // ["in", "class", "a", "b"] is classic, but ["in", "x", [...]] with exactly one array haystack
    // is the expression form and goes to the in handler.
    if (name == QLatin1String("in"))
        return keyed && !(array.size() == 3 && array.at(2).isArray());
    // ["==", "name", "x"] is classic; ["==", "name", ["get", "x"]] has an array operand and is
    // parsed as an expression.
    if (isClassicComparison(name))
        return keyed && array.size() == 3 && !array.at(2).isArray();
    return false;
}

// Only called for the four ordering names; any name other than "<", "<=" or ">" becomes
// GreaterOrEqual.
Order orderOf(const QString& name)
{
    if (name == QLatin1String("<"))
        return Order::Less;
    if (name == QLatin1String("<="))
        return Order::LessOrEqual;
    if (name == QLatin1String(">"))
        return Order::Greater;
    return Order::GreaterOrEqual;
}

// Stop inputs: literal numbers in strictly rising order.
std::expected<double, QString> stopInput(const QJsonValue& json, const std::vector<double>& stops, const QString& name)
{
    // Expressions are rejected as stop inputs, and so are non-finite doubles.
    if (!json.isDouble() || !std::isfinite(json.toDouble()))
        return std::unexpected(QStringLiteral("stop inputs of %1 must be literal numbers").arg(quoted(name)));
    // Each stop must be strictly greater than the previous one, so [1, 1] fails as well as [2, 1].
    if (!stops.empty() && !(json.toDouble() > stops.back()))
        return std::unexpected(QStringLiteral("stop inputs of %1 must rise").arg(quoted(name)));
    return json.toDouble();
}

} // namespace

// One entry of the operator table: the inclusive bounds on the number of arguments (the operator
// name itself excluded) and the member function that builds the node.
struct ExpressionParser::Operator {
    int minArguments;
    int maxArguments;
    Handler handler;
};

const ExpressionParser::Operator* ExpressionParser::find(const QString& name)
{
    using P = ExpressionParser;
    // Built once, on first use. Several names share one handler, which then tells them apart by
    // reading array.at(0) again.
    static const QHash<QString, Operator> operators{
        {QStringLiteral("literal"), {1, 1, &P::literalOperator}},
        {QStringLiteral("zoom"), {0, 0, &P::zoom}},
        {QStringLiteral("geometry-type"), {0, 0, &P::geometryType}},
        {QStringLiteral("id"), {0, 0, &P::id}},
        {QStringLiteral("get"), {1, 1, &P::get}},
        {QStringLiteral("has"), {1, 1, &P::has}},
        {QStringLiteral("let"), {3, kAnyCount, &P::let}},
        {QStringLiteral("var"), {1, 1, &P::var}},
        {QStringLiteral("=="), {2, 2, &P::equals}},
        {QStringLiteral("!="), {2, 2, &P::equals}},
        {QStringLiteral("<"), {2, 2, &P::order}},
        {QStringLiteral("<="), {2, 2, &P::order}},
        {QStringLiteral(">"), {2, 2, &P::order}},
        {QStringLiteral(">="), {2, 2, &P::order}},
        {QStringLiteral("!"), {1, 1, &P::negation}},
        {QStringLiteral("all"), {0, kAnyCount, &P::junction}},
        {QStringLiteral("any"), {0, kAnyCount, &P::junction}},
        {QStringLiteral("in"), {2, 2, &P::in}},
        {QStringLiteral("match"), {4, kAnyCount, &P::match}},
        {QStringLiteral("case"), {3, kAnyCount, &P::cases}},
        {QStringLiteral("coalesce"), {1, kAnyCount, &P::coalesce}},
        {QStringLiteral("step"), {2, kAnyCount, &P::step}},
        {QStringLiteral("interpolate"), {4, kAnyCount, &P::interpolate}},
        {QStringLiteral("to-number"), {1, kAnyCount, &P::conversion}},
        {QStringLiteral("to-string"), {1, 1, &P::conversion}},
        {QStringLiteral("to-boolean"), {1, 1, &P::conversion}},
        {QStringLiteral("to-color"), {1, kAnyCount, &P::conversion}},
        {QStringLiteral("number"), {1, kAnyCount, &P::conversion}},
        {QStringLiteral("string"), {1, kAnyCount, &P::conversion}},
        {QStringLiteral("boolean"), {1, kAnyCount, &P::conversion}},
        {QStringLiteral("concat"), {1, kAnyCount, &P::concat}},
        {QStringLiteral("downcase"), {1, 1, &P::caseChange}},
        {QStringLiteral("upcase"), {1, 1, &P::caseChange}},
        {QStringLiteral("format"), {1, kAnyCount, &P::format}},
        {QStringLiteral("image"), {1, 1, &P::image}},
        {QStringLiteral("+"), {1, kAnyCount, &P::arithmetic}},
        {QStringLiteral("-"), {1, 2, &P::arithmetic}},
        {QStringLiteral("*"), {1, kAnyCount, &P::arithmetic}},
        {QStringLiteral("/"), {2, 2, &P::arithmetic}},
        {QStringLiteral("%"), {2, 2, &P::arithmetic}},
        {QStringLiteral("^"), {2, 2, &P::arithmetic}},
        {QStringLiteral("min"), {1, kAnyCount, &P::arithmetic}},
        {QStringLiteral("max"), {1, kAnyCount, &P::arithmetic}},
        {QStringLiteral("abs"), {1, 1, &P::math}},
        {QStringLiteral("floor"), {1, 1, &P::math}},
        {QStringLiteral("ceil"), {1, 1, &P::math}},
        {QStringLiteral("round"), {1, 1, &P::math}},
        {QStringLiteral("sqrt"), {1, 1, &P::math}},
    };
    const auto found = operators.constFind(name);
    // Returns a pointer into the static hash, which is never changed after construction, so the
    // pointer stays valid for the program's lifetime.
    return found == operators.cend() ? nullptr : &*found;
}

// Starts at depth 0. m_items is not reset, so a second parse with the same parser counts against
// the same item limit.
ParseResult ExpressionParser::parse(const QJsonValue& json, ExpressionType expected)
{
    return expression(json, expected, 0);
}

ParseResult ExpressionParser::parseFilter(const QJsonValue& json)
{
    return filter(json, 0);
}

// Objects are refused outright, even inside a "literal" operator, so only arrays and scalars can
// become literal values.
ParseResult ExpressionParser::literal(const QJsonValue& json, ExpressionType expected)
{
    if (json.isObject())
        return std::unexpected(QStringLiteral("an object where %1 is expected").arg(expectedName(expected)));
    // A literal array spends its nested item count, so a large literal cannot get past the
    // kMaxItems limit that operator arrays are held to.
    if (!spend(itemCount(json)))
        return std::unexpected(QStringLiteral("more than %1 items").arg(StyleExpression::kMaxItems));
    auto value = typed(ExpressionValue::fromJson(json), expected);
    if (!value)
        return std::unexpected(value.error());
    return makeLiteral(std::move(*value));
}

bool ExpressionParser::spend(qsizetype items)
{
    // Clamping to kMaxItems + 1 keeps the int cast from overflowing on a huge count, and one such
    // spend is already enough to exceed the limit.
    m_items += int(std::min<qsizetype>(items, StyleExpression::kMaxItems + 1));
    return m_items <= StyleExpression::kMaxItems;
}

ParseResult ExpressionParser::expression(const QJsonValue& json, ExpressionType expected, int depth)
{
    // The depth check comes before any work, so a deeply nested array fails here before its items
    // are counted.
    if (depth >= StyleExpression::kMaxDepth)
        return std::unexpected(QStringLiteral("nested deeper than %1").arg(StyleExpression::kMaxDepth));
    if (!json.isArray())
        return literal(json, expected);
    const QJsonArray array = json.toArray();
    // A bare array such as [1, 2] is an error: literal arrays must be wrapped in ["literal", [1,
    // 2]].
    if (array.isEmpty() || !array.at(0).isString())
        return std::unexpected(QStringLiteral("an array that names no operator (a literal array needs \"literal\")"));
    // The operator array's own size, name included, is spent before the name is checked, so
    // unsupported operators still count.
    if (!spend(array.size()))
        return std::unexpected(QStringLiteral("more than %1 items").arg(StyleExpression::kMaxItems));
    const QString name = array.at(0).toString();
    const Operator* op = find(name);
    if (!op)
        return std::unexpected(QStringLiteral("unsupported operator %1").arg(quoted(name)));
    // For ["+", 1, 2] this gives 2 arguments, inside "+"'s bounds of 1 and kAnyCount.
    const auto arguments = int(array.size() - 1);
    if (arguments < op->minArguments || (op->maxArguments != kAnyCount && arguments > op->maxArguments))
        return std::unexpected(arityProblem(name));
    // Handlers receive depth + 1, and every operand they parse through expression() is checked
    // against kMaxDepth again.
    auto node = (this->*op->handler)(array, expected, depth + 1);
    if (!node)
        return node;
    // Only nodes built from operator arrays go through fold; literals return directly from
    // literal().
    return fold(std::move(*node));
}

// Parses array[from..] in order with one expected type and stops at the first error, so the
// handlers can index the result by position once the arity check in expression() has passed.
std::expected<Nodes, QString> ExpressionParser::all(const QJsonArray& array, qsizetype from, ExpressionType expected,
                                                    int depth)
{
    Nodes nodes;
    for (qsizetype i = from; i < array.size(); ++i) {
        auto node = expression(array.at(i), expected, depth);
        if (!node)
            return std::unexpected(node.error());
        nodes.push_back(std::move(*node));
    }
    return nodes;
}

// Filters: the classic forms, and "all", "any", "none" and "!" over filters of either form.
ParseResult ExpressionParser::filter(const QJsonValue& json, int depth)
{
    // toArray() on a non-array yields an empty array, so the test below sends every non-array to
    // expression() as a boolean.
    const QJsonArray array = json.toArray();
    if (!json.isArray() || array.isEmpty() || !array.at(0).isString())
        return expression(json, ExpressionType::Boolean, depth);
    // Checked only once the value looks like a filter array; the other paths go through
    // expression(), which checks depth itself.
    if (depth >= StyleExpression::kMaxDepth)
        return std::unexpected(QStringLiteral("nested deeper than %1").arg(StyleExpression::kMaxDepth));
    const QString name = array.at(0).toString();
    // "none" has no entry in the operator table, so it is accepted only here, at filter level.
    const bool junction = name == QLatin1String("all") || name == QLatin1String("any") || name == QLatin1String("none");
    if (!junction && name != QLatin1String("!") && !isClassicFilter(array, name))
        return expression(json, ExpressionType::Boolean, depth);
    // Spent only for arrays handled here; arrays passed on to expression() are counted there
    // instead, so no array is counted twice.
    if (!spend(array.size()))
        return std::unexpected(QStringLiteral("more than %1 items").arg(StyleExpression::kMaxItems));
    if (!junction && name != QLatin1String("!"))
        return classicFilter(array, depth);
    // Each operand of a junction or "!" goes back through filter(), so classic and expression
    // forms can be mixed, as in ["all", ["==", "a", 1], [">", ["get", "b"], 2]].
    Nodes operands;
    for (qsizetype i = 1; i < array.size(); ++i) {
        auto operand = filter(array.at(i), depth + 1);
        if (!operand)
            return operand;
        operands.push_back(std::move(*operand));
    }
    if (name == QLatin1String("!")) {
        // "!" is checked for exactly one operand only after all its operands have been parsed, so
        // an error inside an operand is reported first.
        if (operands.size() != 1)
            return std::unexpected(arityProblem(name));
        return fold(makeNot(std::move(operands.front())));
    }
    if (name == QLatin1String("all"))
        return fold(makeAll(std::move(operands)));
    // "none" is built as the negation of "any" over the same operands, and both nodes are folded.
    auto any = fold(makeAny(std::move(operands)));
    return name == QLatin1String("none") ? fold(makeNot(std::move(any))) : std::move(any);
}

// ["==", key, value] and the like: `key` names a property, "$type" the geometry type and "$id"
// the id; comparisons of values of different types are false.
ParseResult ExpressionParser::classicFilter(const QJsonArray& array, int)
{
    // The size check below repeats the one in isClassicFilter; this function is reached only from
    // filter() after that check.
    const QString name = array.at(0).toString();
    if (array.size() < 2 || !array.at(1).isString())
        return std::unexpected(arityProblem(name));
    const QString key = array.at(1).toString();
    // Builds a fresh subject node on each call; each branch below calls it at most once.
    const auto subject = [&key]() -> NodePtr {
        if (key == QLatin1String("$type"))
            return makeGeometryType();
        if (key == QLatin1String("$id"))
            return makeId();
        return makeGet(makeLiteral(key));
    };
    // Values are taken as raw JSON scalars, not through typed(), so a colour-like string stays a
    // string.
    ExpressionArray values;
    for (qsizetype i = 2; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (value.isArray() || value.isObject())
            return std::unexpected(QStringLiteral("values of the classic filter %1 must be literals").arg(quoted(name)));
        values.push_back(ExpressionValue::fromJson(value));
    }
    // Only "!in" and "!has" are negated here; "!=" is passed to makeEquals as its own flag
    // instead.
    const bool negate = name.startsWith(u'!') && name != QLatin1String("!=");
    if (name == QLatin1String("has") || name == QLatin1String("!has")) {
        if (!values.empty())
            return std::unexpected(arityProblem(name));
        // Every feature has a geometry type, so "has $type" is constant true; "has $id" is an id
        // not equal to null (the true flag is the same "!=" flag used below).
        NodePtr has = key == QLatin1String("$type") ? makeLiteral(true)
                    : key == QLatin1String("$id")   ? makeEquals(makeId(), makeLiteral({}), true)
                                                    : makeHas(makeLiteral(key));
        return negate ? makeNot(std::move(has)) : std::move(has);
    }
    if (name == QLatin1String("in") || name == QLatin1String("!in")) {
        // All remaining values form one literal array, so ["in", "class", "a", "b"] tests the
        // property against ["a", "b"].
        NodePtr in = makeIn(subject(), makeLiteral(std::move(values)));
        return negate ? makeNot(std::move(in)) : std::move(in);
    }
    // Comparisons need exactly one value: ["==", "name"] and ["==", "name", 1, 2] are both arity
    // errors.
    if (values.size() != 1)
        return std::unexpected(arityProblem(name));
    if (name == QLatin1String("==") || name == QLatin1String("!="))
        return makeEquals(subject(), makeLiteral(values.front()), name == QLatin1String("!="));
    // The final true, where the order handler passes false, marks the classic form, whose
    // mixed-type comparisons the comment above says are false.
    return makeOrder(orderOf(name), subject(), makeLiteral(values.front()), true);
}

ParseResult ExpressionParser::literalOperator(const QJsonArray& array, ExpressionType expected, int)
{
    // The expected type reaches the literal, so ["literal", "red"] where a colour is expected
    // becomes a colour.
    return literal(array.at(1), expected);
}

ParseResult ExpressionParser::zoom(const QJsonArray&, ExpressionType, int)
{
    return makeZoom();
}

ParseResult ExpressionParser::geometryType(const QJsonArray&, ExpressionType, int)
{
    return makeGeometryType();
}

ParseResult ExpressionParser::id(const QJsonArray&, ExpressionType, int)
{
    return makeId();
}

ParseResult ExpressionParser::get(const QJsonArray& array, ExpressionType, int depth)
{
    // The key may be any expression of string type, so ["get", ["concat", "a", "b"]] is accepted.
    auto key = expression(array.at(1), ExpressionType::String, depth);
    if (!key)
        return key;
    return makeGet(std::move(*key));
}

ParseResult ExpressionParser::has(const QJsonArray& array, ExpressionType, int depth)
{
    auto key = expression(array.at(1), ExpressionType::String, depth);
    if (!key)
        return key;
    return makeHas(std::move(*key));
}

ParseResult ExpressionParser::let(const QJsonArray& array, ExpressionType expected, int depth)
{
    // ["let", name, value, ..., body] has an odd number of operands and so an even array size;
    // ["let", "a", 1, ["var", "a"]] has size 4.
    if (array.size() % 2 != 0)
        return std::unexpected(arityProblem(QStringLiteral("let")));
    Nodes bindings;
    // Remembers the scope size so that every exit path after the loop can drop the names this
    // "let" added.
    const std::size_t outerScope = m_scope.size();
    for (qsizetype i = 1; i + 1 < array.size(); i += 2) {
        if (!array.at(i).isString())
            return std::unexpected(QStringLiteral("variable names of \"let\" must be strings"));
        // Each binding is parsed before its own name is added, so a value can use earlier names of
        // the same "let" but not itself.
        auto binding = expression(array.at(i + 1), ExpressionType::Any, depth);
        if (!binding) {
            m_scope.resize(outerScope);
            return binding;
        }
        // m_scope keeps a plain pointer to the node, which bindings then holds; the resize after
        // the body drops the entry before the "let" returns.
        m_scope.emplace_back(array.at(i).toString(), binding->get());
        bindings.push_back(std::move(*binding));
    }
    // The body takes the expected type of the whole "let"; the bindings were parsed with Any.
    auto body = expression(array.last(), expected, depth);
    m_scope.resize(outerScope);
    if (!body)
        return body;
    return makeLet(std::move(bindings), std::move(*body));
}

ParseResult ExpressionParser::var(const QJsonArray& array, ExpressionType, int)
{
    const QString name = array.at(1).toString();
    // Searches from the innermost binding out, so in ["let", "a", 1, ["let", "a", 2, ["var",
    // "a"]]] the inner 2 wins.
    for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
        if (it->first == name)
            return makeVar(*it->second);
    }
    return std::unexpected(QStringLiteral("unknown variable %1").arg(quoted(name)));
}

ParseResult ExpressionParser::equals(const QJsonArray& array, ExpressionType, int depth)
{
    auto operands = all(array, 1, ExpressionType::Any, depth);
    if (!operands)
        return std::unexpected(operands.error());
    // The arity check guarantees exactly two operands; "!=" shares this handler and is told apart
    // by the name.
    return makeEquals(std::move((*operands)[0]), std::move((*operands)[1]), array.at(0) == QLatin1String("!="));
}

ParseResult ExpressionParser::order(const QJsonArray& array, ExpressionType, int depth)
{
    auto operands = all(array, 1, ExpressionType::Any, depth);
    if (!operands)
        return std::unexpected(operands.error());
    // Both operands are parsed as Any, so the types being compared are found only when the node is
    // evaluated, not here.
    return makeOrder(orderOf(array.at(0).toString()), std::move((*operands)[0]), std::move((*operands)[1]), false);
}

ParseResult ExpressionParser::negation(const QJsonArray& array, ExpressionType, int depth)
{
    auto operand = expression(array.at(1), ExpressionType::Boolean, depth);
    if (!operand)
        return operand;
    return makeNot(std::move(*operand));
}

ParseResult ExpressionParser::junction(const QJsonArray& array, ExpressionType, int depth)
{
    auto operands = all(array, 1, ExpressionType::Boolean, depth);
    if (!operands)
        return std::unexpected(operands.error());
    // Shared by "all" and "any"; with no operands the node is built from an empty list.
    return array.at(0) == QLatin1String("all") ? makeAll(std::move(*operands)) : makeAny(std::move(*operands));
}

ParseResult ExpressionParser::in(const QJsonArray& array, ExpressionType, int depth)
{
    auto operands = all(array, 1, ExpressionType::Any, depth);
    if (!operands)
        return std::unexpected(operands.error());
    return makeIn(std::move((*operands)[0]), std::move((*operands)[1]));
}

// ["match", input, label, output, ..., fallback]: each label a string or number, or an array of
// them, all of one type and none twice.
ParseResult ExpressionParser::match(const QJsonArray& array, ExpressionType expected, int depth)
{
    // Besides the name: input, label/output pairs, then the fallback, giving an odd size, as in
    // ["match", x, "a", 1, "b", 2, 0] of size 7.
    if (array.size() % 2 != 1)
        return std::unexpected(arityProblem(QStringLiteral("match")));
    auto input = expression(array.at(1), ExpressionType::Any, depth);
    if (!input)
        return input;
    std::vector<std::pair<ExpressionValue, int>> labels;
    Nodes outputs;
    std::optional<QJsonValue::Type> labelType;
    // Stops before the last item, which is the fallback; in the size-7 example i takes the values
    // 2 and 4.
    for (qsizetype i = 2; i + 1 < array.size() - 1; i += 2) {
        const QJsonValue label = array.at(i);
        // A single label is wrapped as a group of one, so the same loop handles "a" and ["a",
        // "b"].
        const QJsonArray group = label.isArray() ? label.toArray() : QJsonArray{label};
        // The group's items are spent as well, and an empty group is refused since it would name
        // no label.
        if (group.isEmpty() || !spend(group.size()))
            return std::unexpected(QStringLiteral("an empty or too large label in \"match\""));
        for (const auto& value : group) {
            if (!value.isString() && !value.isDouble())
                return std::unexpected(QStringLiteral("labels of \"match\" must be literal strings or numbers"));
            // The first label fixes the type; each later one must match it, so "a" followed by 1
            // is refused.
            if (labelType.value_or(value.type()) != value.type())
                return std::unexpected(QStringLiteral("labels of \"match\" must be all strings or all numbers"));
            labelType = value.type();
            ExpressionValue labelValue = ExpressionValue::fromJson(value);
            // A linear search over the labels seen so far, across every group, so ["a", "b"]
            // followed by "a" is caught.
            for (const auto& [existing, output] : labels) {
                if (existing == labelValue)
                    return std::unexpected(QStringLiteral("a label twice in \"match\""));
            }
            // Each label stores the index of the output it selects; ["a", "b"], 1, "c", 2 gives
            // (a, 0), (b, 0), (c, 1).
            labels.emplace_back(std::move(labelValue), int(outputs.size()));
        }
        auto output = expression(array.at(i + 1), expected, depth);
        if (!output)
            return output;
        outputs.push_back(std::move(*output));
    }
    auto fallback = expression(array.last(), expected, depth);
    if (!fallback)
        return fallback;
    return makeMatch(std::move(*input), std::move(labels), std::move(outputs), std::move(*fallback));
}

ParseResult ExpressionParser::cases(const QJsonArray& array, ExpressionType expected, int depth)
{
    // Condition/output pairs plus the fallback make an odd operand count, so the array size is
    // even: ["case", c, 1, 0] has size 4.
    if (array.size() % 2 != 0)
        return std::unexpected(arityProblem(QStringLiteral("case")));
    Nodes conditions;
    Nodes outputs;
    for (qsizetype i = 1; i + 1 < array.size(); i += 2) {
        auto condition = expression(array.at(i), ExpressionType::Boolean, depth);
        if (!condition)
            return condition;
        auto output = expression(array.at(i + 1), expected, depth);
        if (!output)
            return output;
        conditions.push_back(std::move(*condition));
        outputs.push_back(std::move(*output));
    }
    auto fallback = expression(array.last(), expected, depth);
    if (!fallback)
        return fallback;
    return makeCase(std::move(conditions), std::move(outputs), std::move(*fallback));
}

ParseResult ExpressionParser::coalesce(const QJsonArray& array, ExpressionType expected, int depth)
{
    // Every operand gets the coalesce's own expected type, since any one of them may be the
    // result.
    auto operands = all(array, 1, expected, depth);
    if (!operands)
        return std::unexpected(operands.error());
    return makeCoalesce(std::move(*operands));
}

// ["step", input, output0, stop1, output1, ...].
ParseResult ExpressionParser::step(const QJsonArray& array, ExpressionType expected, int depth)
{
    // The input, output0, then stop/output pairs make an even operand count and an odd array size:
    // ["step", x, 0, 10, 1] has size 5.
    if (array.size() % 2 != 1)
        return std::unexpected(arityProblem(QStringLiteral("step")));
    auto input = expression(array.at(1), ExpressionType::Number, depth);
    if (!input)
        return input;
    std::vector<double> stops;
    Nodes outputs;
    // i walks the outputs at 2, 4, ...; each output after the first is preceded by its stop at i -
    // 1, so there is always one stop fewer than outputs.
    for (qsizetype i = 2; i < array.size(); i += 2) {
        if (i > 2) {
            const auto stop = stopInput(array.at(i - 1), stops, QStringLiteral("step"));
            if (!stop)
                return std::unexpected(stop.error());
            stops.push_back(*stop);
        }
        auto output = expression(array.at(i), expected, depth);
        if (!output)
            return output;
        outputs.push_back(std::move(*output));
    }
    return makeStep(std::move(*input), std::move(stops), std::move(outputs));
}

// ["interpolate", curve, input, stop1, output1, ...] over numbers, colours or number arrays.
ParseResult ExpressionParser::interpolate(const QJsonArray& array, ExpressionType expected, int depth)
{
    if (array.size() % 2 != 1)
        return std::unexpected(arityProblem(QStringLiteral("interpolate")));
    // A curve that is not an array becomes an empty array, whose name reads as an empty string and
    // ends in the unsupported error.
    const QJsonArray kind = array.at(1).toArray();
    const QString kindName = kind.at(0).toString();
    // Curve parameters must be literal finite numbers; expressions are not accepted here.
    const auto number = [&kind](qsizetype i) { return kind.at(i).isDouble() && std::isfinite(kind.at(i).toDouble()); };
    Curve curve;
    if (kindName == QLatin1String("linear") && kind.size() == 1) {
        curve.kind = Curve::Kind::Linear;
    } else if (kindName == QLatin1String("exponential") && kind.size() == 2 && number(1) && kind.at(1).toDouble() > 0) {
        curve = {Curve::Kind::Exponential, kind.at(1).toDouble()};
    } else if (kindName == QLatin1String("cubic-bezier") && kind.size() == 5 && number(1) && number(2) && number(3)
               && number(4) && kind.at(1).toDouble() >= 0 && kind.at(1).toDouble() <= 1 && kind.at(3).toDouble() >= 0
               && kind.at(3).toDouble() <= 1) {
        // The two x control values were checked to lie in [0, 1]; the y values may be any finite
        // numbers.
        curve = {Curve::Kind::CubicBezier, 1, kind.at(1).toDouble(), kind.at(2).toDouble(), kind.at(3).toDouble(),
                 kind.at(4).toDouble()};
    } else {
        return std::unexpected(QStringLiteral("unsupported interpolation %1").arg(quoted(kindName)));
    }
    // Booleans and strings cannot be interpolated, so an interpolate where either is expected
    // fails before any stop is parsed.
    if (expected == ExpressionType::Boolean || expected == ExpressionType::String)
        return std::unexpected(QStringLiteral("\"interpolate\" where %1 is expected").arg(expectedName(expected)));
    // Outputs written as strings are colours.
    if (expected == ExpressionType::Any && array.at(4).isString())
        expected = ExpressionType::Color;
    // The input must be a number, whatever type the outputs have.
    auto input = expression(array.at(2), ExpressionType::Number, depth);
    if (!input)
        return input;
    std::vector<double> stops;
    Nodes outputs;
    // Stops sit at odd positions from 3 and outputs after them; ["interpolate", ["linear"], x, 0,
    // 1, 10, 2] gives stops [0, 10] and outputs [1, 2].
    for (qsizetype i = 3; i + 1 < array.size(); i += 2) {
        const auto stop = stopInput(array.at(i), stops, QStringLiteral("interpolate"));
        if (!stop)
            return std::unexpected(stop.error());
        stops.push_back(*stop);
        auto output = expression(array.at(i + 1), expected, depth);
        if (!output)
            return output;
        outputs.push_back(std::move(*output));
    }
    return makeInterpolate(curve, std::move(*input), std::move(stops), std::move(outputs));
}

ParseResult ExpressionParser::conversion(const QJsonArray& array, ExpressionType, int depth)
{
    static const QHash<QString, Conversion> conversions{
        {QStringLiteral("to-number"), Conversion::ToNumber},   {QStringLiteral("to-string"), Conversion::ToString},
        {QStringLiteral("to-boolean"), Conversion::ToBoolean}, {QStringLiteral("to-color"), Conversion::ToColor},
        {QStringLiteral("number"), Conversion::AssertNumber},  {QStringLiteral("string"), Conversion::AssertString},
        {QStringLiteral("boolean"), Conversion::AssertBoolean},
    };
    // Every operand is parsed as Any; the operators that take more than one operand pass all of
    // them on to makeConversion.
    auto operands = all(array, 1, ExpressionType::Any, depth);
    if (!operands)
        return std::unexpected(operands.error());
    // The name is always in the hash, because find() sends only these seven names to this handler.
    return makeConversion(conversions.value(array.at(0).toString()), std::move(*operands));
}

ParseResult ExpressionParser::concat(const QJsonArray& array, ExpressionType, int depth)
{
    auto operands = all(array, 1, ExpressionType::Any, depth);
    if (!operands)
        return std::unexpected(operands.error());
    return makeConcat(std::move(*operands));
}

ParseResult ExpressionParser::caseChange(const QJsonArray& array, ExpressionType, int depth)
{
    auto operand = expression(array.at(1), ExpressionType::String, depth);
    if (!operand)
        return operand;
    return makeCaseChange(std::move(*operand), array.at(0) == QLatin1String("upcase"));
}

// ["format", text, options, text, ...]: the texts joined; their options (font, scale, colour)
// are left aside.
ParseResult ExpressionParser::format(const QJsonArray& array, ExpressionType, int depth)
{
    Nodes sections;
    for (qsizetype i = 1; i < array.size(); ++i) {
        const QJsonValue section = array.at(i);
        // An object after the first position is an options object and is skipped; an object in
        // first position is parsed and refused by literal().
        if (section.isObject() && i > 1)
            continue;
        // Image sections are refused before parsing, although "image" on its own is a supported
        // operator.
        if (section.isArray() && section.toArray().at(0) == QLatin1String("image"))
            return std::unexpected(QStringLiteral("an image in \"format\""));
        auto node = expression(section, ExpressionType::Any, depth);
        if (!node)
            return node;
        sections.push_back(std::move(*node));
    }
    return makeConcat(std::move(sections));
}

ParseResult ExpressionParser::image(const QJsonArray& array, ExpressionType, int depth)
{
    // The image becomes its name converted to a string, so it behaves as text wherever it appears.
    auto name = expression(array.at(1), ExpressionType::Any, depth);
    if (!name)
        return name;
    Nodes operands;
    operands.push_back(std::move(*name));
    return makeConversion(Conversion::ToString, std::move(operands));
}

ParseResult ExpressionParser::arithmetic(const QJsonArray& array, ExpressionType, int depth)
{
    static const QHash<QString, Arithmetic> operations{
        {QStringLiteral("+"), Arithmetic::Add},      {QStringLiteral("-"), Arithmetic::Subtract},
        {QStringLiteral("*"), Arithmetic::Multiply}, {QStringLiteral("/"), Arithmetic::Divide},
        {QStringLiteral("%"), Arithmetic::Remainder}, {QStringLiteral("^"), Arithmetic::Power},
        {QStringLiteral("min"), Arithmetic::Min},    {QStringLiteral("max"), Arithmetic::Max},
    };
    // Every operand must be a number; "-" with one operand and the two-operand "/", "%" and "^"
    // are limited by the arity table, not here.
    auto operands = all(array, 1, ExpressionType::Number, depth);
    if (!operands)
        return std::unexpected(operands.error());
    return makeArithmetic(operations.value(array.at(0).toString()), std::move(*operands));
}

ParseResult ExpressionParser::math(const QJsonArray& array, ExpressionType, int depth)
{
    static const QHash<QString, MathFunction> functions{
        {QStringLiteral("abs"), MathFunction::Abs},     {QStringLiteral("floor"), MathFunction::Floor},
        {QStringLiteral("ceil"), MathFunction::Ceil},   {QStringLiteral("round"), MathFunction::Round},
        {QStringLiteral("sqrt"), MathFunction::Sqrt},
    };
    // The five functions share this handler; the name picks the function from the hash.
    auto operand = expression(array.at(1), ExpressionType::Number, depth);
    if (!operand)
        return operand;
    return makeMath(functions.value(array.at(0).toString()), std::move(*operand));
}

} // namespace map::detail
