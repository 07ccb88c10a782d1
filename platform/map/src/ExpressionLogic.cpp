// Comparisons, logic and the operators that choose between branches.
#include "ExpressionNodes.h"

#include <QHash>
#include <QSet>

namespace map::detail {

namespace {

// Sets of more literal strings than this are looked up by hash.
constexpr std::size_t kLinearLookup = 12;

// Compares one evaluated operand against a value fixed at build time; an error operand passes on,
// otherwise the result is equality XOR m_negate, so a negated test against "a" is true for "b".
class EqualsLiteral final : public ExpressionNode {
public:
    EqualsLiteral(NodePtr operand, ExpressionValue value, bool negate)
        : ExpressionNode(operand->dependence()), m_operand(std::move(operand)), m_value(std::move(value)), m_negate(negate)
    {
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue value = m_operand->evaluate(context);
        if (value.isError())
            return value;
        return (value == m_value) != m_negate;
    }

private:
    NodePtr m_operand;
    ExpressionValue m_value;
    bool m_negate;
};

class Equals final : public ExpressionNode {
public:
    Equals(NodePtr a, NodePtr b, bool negate)
        : ExpressionNode(a->dependence() | b->dependence()), m_a(std::move(a)), m_b(std::move(b)), m_negate(negate)
    {
    }
    // The left operand is evaluated first, and an error there returns before the right one is
    // evaluated.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue a = m_a->evaluate(context);
        if (a.isError())
            return a;
        const ExpressionValue b = m_b->evaluate(context);
        if (b.isError())
            return b;
        return (a == b) != m_negate;
    }

private:
    NodePtr m_a;
    NodePtr m_b;
    bool m_negate;
};

class Ordering final : public ExpressionNode {
public:
    Ordering(Order order, NodePtr a, NodePtr b, bool falseOnMismatch)
        : ExpressionNode(a->dependence() | b->dependence()), m_order(order), m_a(std::move(a)), m_b(std::move(b)),
          m_falseOnMismatch(falseOnMismatch)
    {
    }
    // Both operands must be numbers or both strings. Strings order by QString::compare, which is
    // case-sensitive, so "B" is less than "a". Any other pair, such as 1 against "2", is the error
    // value, or false when m_falseOnMismatch is set.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue a = m_a->evaluate(context);
        if (a.isError())
            return a;
        const ExpressionValue b = m_b->evaluate(context);
        if (b.isError())
            return b;
        int comparison = 0;
        if (a.number() && b.number()) {
            const double x = *a.number();
            const double y = *b.number();
            if (x != x || y != y) // NaN is neither less nor greater than anything
                return false;
            comparison = x < y ? -1 : (x > y ? 1 : 0);
        } else if (a.string() && b.string()) {
            comparison = a.string()->compare(*b.string());
        } else {
            return m_falseOnMismatch ? ExpressionValue(false) : ExpressionValue::error();
        }
        switch (m_order) {
        case Order::Less:
            return comparison < 0;
        case Order::LessOrEqual:
            return comparison <= 0;
        case Order::Greater:
            return comparison > 0;
        case Order::GreaterOrEqual:
            return comparison >= 0;
        }
        return false;
    }

private:
    Order m_order;
    NodePtr m_a;
    NodePtr m_b;
    bool m_falseOnMismatch;
};

class Not final : public ExpressionNode {
public:
    explicit Not(NodePtr operand) : ExpressionNode(operand->dependence()), m_operand(std::move(operand)) {}
    // Only a boolean is negated; null, numbers and an incoming error all give the error value.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue value = m_operand->evaluate(context);
        const bool* boolean = value.boolean();
        return boolean ? ExpressionValue(!*boolean) : ExpressionValue::error();
    }

private:
    NodePtr m_operand;
};

// "all" stops at the first false, "any" at the first true; anything but a boolean is an error.
template <bool kAll>
class Junction final : public ExpressionNode {
public:
    explicit Junction(Nodes operands) : ExpressionNode(dependenceOf(operands)), m_operands(std::move(operands)) {}
    // Operands run in order and evaluation stops at the deciding one, so later operands, even ones
    // that would be errors, are never evaluated: all over true, false, error gives false. With no
    // operands all gives true and any gives false.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        for (const auto& operand : m_operands) {
            const ExpressionValue value = operand->evaluate(context);
            const bool* boolean = value.boolean();
            if (!boolean)
                return ExpressionValue::error();
            if (*boolean != kAll)
                return !kAll;
        }
        return kAll;
    }

private:
    Nodes m_operands;
};

// Only null, booleans, numbers and strings can be searched for; any other type, the error value
// included, cannot.
bool isNeedle(const ExpressionValue& value)
{
    using Type = ExpressionValue::Type;
    return value.type() == Type::Null || value.type() == Type::Boolean || value.type() == Type::Number
        || value.type() == Type::String;
}

// The caller has checked that the haystack is an array or a string. An array is searched by
// equality with each item; a string needs a string needle found inside it, so 1 in "123" is false.
bool contains(const ExpressionValue& haystack, const ExpressionValue& needle)
{
    if (const auto* items = haystack.array()) {
        for (const auto& item : *items) {
            if (item == needle)
                return true;
        }
        return false;
    }
    return needle.string() && haystack.string()->contains(*needle.string());
}

class In final : public ExpressionNode {
public:
    In(NodePtr needle, NodePtr haystack)
        : ExpressionNode(needle->dependence() | haystack->dependence()), m_needle(std::move(needle)),
          m_haystack(std::move(haystack))
    {
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        // Both sides are evaluated before either is checked; an error on either side ends as the
        // error value, as does a haystack that is neither an array nor a string.
        const ExpressionValue needle = m_needle->evaluate(context);
        const ExpressionValue haystack = m_haystack->evaluate(context);
        if (!isNeedle(needle) || !(haystack.array() || haystack.string()))
            return ExpressionValue::error();
        return contains(haystack, needle);
    }

private:
    NodePtr m_needle;
    NodePtr m_haystack;
};

// "in" over a literal array: many strings are looked up by hash.
class InLiteral final : public ExpressionNode {
public:
    InLiteral(NodePtr needle, ExpressionValue haystack)
        : ExpressionNode(needle->dependence()), m_needle(std::move(needle)), m_haystack(std::move(haystack))
    {
        // The haystack must be an array, which makeIn checks. Only arrays of more than
        // kLinearLookup items get a set, and it holds just their string items.
        const auto& items = *m_haystack.array();
        if (items.size() <= kLinearLookup)
            return;
        for (const auto& item : items) {
            if (const auto* text = item.string())
                m_strings.insert(*text);
        }
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue needle = m_needle->evaluate(context);
        if (!isNeedle(needle))
            return ExpressionValue::error();
        // A string needle in a large array is answered by the set alone; other needles, and any
        // needle when the set is empty, scan the items.
        if (!m_strings.isEmpty() && needle.string())
            return m_strings.contains(*needle.string());
        return contains(m_haystack, needle);
    }

private:
    NodePtr m_needle;
    ExpressionValue m_haystack;
    QSet<QString> m_strings;
};

class Match final : public ExpressionNode {
public:
    // Each label carries the index of its output in m_outputs, so several labels can share one
    // output. Over kLinearLookup labels, the string labels are also indexed by hash.
    Match(NodePtr input, std::vector<std::pair<ExpressionValue, int>> labels, Nodes outputs, NodePtr fallback)
        : ExpressionNode(input->dependence() | dependenceOf(outputs) | fallback->dependence()), m_input(std::move(input)),
          m_labels(std::move(labels)), m_outputs(std::move(outputs)), m_fallback(std::move(fallback))
    {
        if (m_labels.size() <= kLinearLookup)
            return;
        for (const auto& [label, output] : m_labels) {
            if (const auto* text = label.string())
                m_byString.insert(*text, output);
        }
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        // An error input is passed on; otherwise only the chosen branch is evaluated, so outputs
        // not chosen cannot raise an error.
        const ExpressionValue input = m_input->evaluate(context);
        if (input.isError())
            return input;
        return branch(input).evaluate(context);
    }

private:
    // With the hash in use a string input is looked up there only; any other input, or any input
    // when there are few labels, is compared with each label in order and the first equal one
    // wins. No match picks the fallback.
    const ExpressionNode& branch(const ExpressionValue& input) const
    {
        if (!m_byString.isEmpty() && input.string()) {
            const auto found = m_byString.constFind(*input.string());
            return found == m_byString.cend() ? *m_fallback : *m_outputs[std::size_t(*found)];
        }
        for (const auto& [label, output] : m_labels) {
            if (label == input)
                return *m_outputs[std::size_t(output)];
        }
        return *m_fallback;
    }

    NodePtr m_input;
    std::vector<std::pair<ExpressionValue, int>> m_labels;
    Nodes m_outputs;
    NodePtr m_fallback;
    QHash<QString, int> m_byString;
};

class Case final : public ExpressionNode {
public:
    Case(Nodes conditions, Nodes outputs, NodePtr fallback)
        : ExpressionNode(dependenceOf(conditions) | dependenceOf(outputs) | fallback->dependence()),
          m_conditions(std::move(conditions)), m_outputs(std::move(outputs)), m_fallback(std::move(fallback))
    {
    }
    // Conditions are tested in order; the first true one selects the output with the same index,
    // and a condition that is not a boolean makes the whole expression an error even if a later
    // one is true. Nothing true gives the fallback.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        for (std::size_t i = 0; i < m_conditions.size(); ++i) {
            const ExpressionValue condition = m_conditions[i]->evaluate(context);
            const bool* boolean = condition.boolean();
            if (!boolean)
                return ExpressionValue::error();
            if (*boolean)
                return m_outputs[i]->evaluate(context);
        }
        return m_fallback->evaluate(context);
    }

private:
    Nodes m_conditions;
    Nodes m_outputs;
    NodePtr m_fallback;
};

class Coalesce final : public ExpressionNode {
public:
    explicit Coalesce(Nodes operands) : ExpressionNode(dependenceOf(operands)), m_operands(std::move(operands)) {}
    // Null and error results are both skipped; if every operand is skipped, or there are none, the
    // result is null rather than an error.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        for (const auto& operand : m_operands) {
            ExpressionValue value = operand->evaluate(context);
            if (!value.isNull() && !value.isError())
                return value;
        }
        return {};
    }

private:
    Nodes m_operands;
};

} // namespace

// A literal on either side gives the one-operand node, with b checked first; when both are
// literals a is the evaluated side and b the fixed value.
NodePtr makeEquals(NodePtr a, NodePtr b, bool negate)
{
    if (const auto* value = b->literal())
        return std::make_unique<EqualsLiteral>(std::move(a), *value, negate);
    if (const auto* value = a->literal())
        return std::make_unique<EqualsLiteral>(std::move(b), *value, negate);
    return std::make_unique<Equals>(std::move(a), std::move(b), negate);
}

NodePtr makeOrder(Order order, NodePtr a, NodePtr b, bool falseOnMismatch)
{
    return std::make_unique<Ordering>(order, std::move(a), std::move(b), falseOnMismatch);
}

NodePtr makeNot(NodePtr operand)
{
    return std::make_unique<Not>(std::move(operand));
}

// all and any share one template, differing only in which boolean stops the loop.
NodePtr makeAll(Nodes operands)
{
    return std::make_unique<Junction<true>>(std::move(operands));
}

NodePtr makeAny(Nodes operands)
{
    return std::make_unique<Junction<false>>(std::move(operands));
}

// Only a literal array gets the precomputed node; a literal string haystack, or any computed one,
// uses the general In node.
NodePtr makeIn(NodePtr needle, NodePtr haystack)
{
    if (const auto* value = haystack->literal(); value && value->array())
        return std::make_unique<InLiteral>(std::move(needle), *value);
    return std::make_unique<In>(std::move(needle), std::move(haystack));
}

NodePtr makeMatch(NodePtr input, std::vector<std::pair<ExpressionValue, int>> labels, Nodes outputs, NodePtr fallback)
{
    return std::make_unique<Match>(std::move(input), std::move(labels), std::move(outputs), std::move(fallback));
}

NodePtr makeCase(Nodes conditions, Nodes outputs, NodePtr fallback)
{
    return std::make_unique<Case>(std::move(conditions), std::move(outputs), std::move(fallback));
}

NodePtr makeCoalesce(Nodes operands)
{
    return std::make_unique<Coalesce>(std::move(operands));
}

} // namespace map::detail
