#pragma once

#include "map/StyleExpression.h"

#include <memory>
#include <vector>

namespace map::detail {

// What a node's value depends on, as bits.
enum Dependence : unsigned { kOnNothing = 0, kOnZoom = 1, kOnFeature = 2 };

// One operator of an expression tree. Evaluation is const and keeps no state, so trees are
// shared between threads.
class ExpressionNode {
public:
    explicit ExpressionNode(unsigned dependence) : m_dependence(dependence) {}
    virtual ~ExpressionNode() = default;
    ExpressionNode(const ExpressionNode&) = delete;
    ExpressionNode& operator=(const ExpressionNode&) = delete;

    virtual ExpressionValue evaluate(const ExpressionContext& context) const = 0;
    // The value of a literal node, nullptr for any other.
    virtual const ExpressionValue* literal() const { return nullptr; }

    unsigned dependence() const { return m_dependence; }

private:
    unsigned m_dependence;
};

using NodePtr = std::unique_ptr<const ExpressionNode>;
using Nodes = std::vector<NodePtr>;

inline unsigned dependenceOf(const Nodes& nodes)
{
    unsigned dependence = kOnNothing;
    for (const auto& node : nodes)
        dependence |= node->dependence();
    return dependence;
}

} // namespace map::detail
