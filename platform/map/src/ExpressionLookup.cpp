// Literals, the zoom, what expressions read of the feature, and bound variables.
#include "CssColor.h"
#include "ExpressionNodes.h"

namespace map::detail {

namespace {

// Reports kOnNothing and exposes its value through literal(), which makeEquals, makeIn, the
// property nodes and fold read to pick cheaper nodes.
class Literal final : public ExpressionNode {
public:
    explicit Literal(const ExpressionValue& value) : ExpressionNode(kOnNothing), m_value(value) {}
    ExpressionValue evaluate(const ExpressionContext&) const override { return m_value; }
    const ExpressionValue* literal() const override { return &m_value; }

private:
    ExpressionValue m_value;
};

class Zoom final : public ExpressionNode {
public:
    Zoom() : ExpressionNode(kOnZoom) {}
    // Marked kOnZoom, so dependence() sets it apart from nodes that read the feature; it returns
    // the context's zoom as a number.
    ExpressionValue evaluate(const ExpressionContext& context) const override { return context.zoom; }
};

class GeometryTypeOf final : public ExpressionNode {
public:
    GeometryTypeOf() : ExpressionNode(kOnFeature) {}
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        if (!context.feature)
            return {};
        // Made once: the names are handed out without allocating.
        static const ExpressionValue names[] = {QStringLiteral("Unknown"), QStringLiteral("Point"),
                                                QStringLiteral("LineString"), QStringLiteral("Polygon")};
        // The index is the integer value of geometryType(), so the array order has to follow that
        // enumeration: 0 for Unknown through 3 for Polygon.
        return names[int(context.feature->geometryType())];
    }
};

class FeatureId final : public ExpressionNode {
public:
    FeatureId() : ExpressionNode(kOnFeature) {}
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        return context.feature ? context.feature->id() : ExpressionValue();
    }
};

// "get" and "has" with a literal key (the usual case) or a computed one.
template <bool kHas>
class Property final : public ExpressionNode {
public:
    // Always depends on the feature, even with a literal key. A literal string key is copied once
    // into m_fixedKey, so evaluation skips the key node.
    explicit Property(NodePtr key) : ExpressionNode(key->dependence() | kOnFeature), m_key(std::move(key))
    {
        if (const auto* literal = m_key->literal(); literal && literal->string())
            m_fixedKey = *literal->string();
    }

    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        if (!m_fixedKey.isNull())
            return lookUp(context, m_fixedKey);
        // A computed key that evaluates to an error passes it on; one that is not a string gives
        // the error value.
        const ExpressionValue key = m_key->evaluate(context);
        if (key.isError())
            return key;
        if (!key.string())
            return ExpressionValue::error();
        return lookUp(context, *key.string());
    }

private:
    // Without a feature, has gives false and get gives null.
    static ExpressionValue lookUp(const ExpressionContext& context, QStringView key)
    {
        if constexpr (kHas)
            return context.feature && context.feature->hasProperty(key);
        else
            return context.feature ? context.feature->property(key) : ExpressionValue();
    }

    NodePtr m_key;
    QString m_fixedKey;
};

class Let final : public ExpressionNode {
public:
    // Only the body's dependence counts; bindings are not evaluated here but kept alive so Var
    // nodes referring to them stay valid.
    Let(Nodes bindings, NodePtr body)
        : ExpressionNode(body->dependence()), m_bindings(std::move(bindings)), m_body(std::move(body))
    {
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override { return m_body->evaluate(context); }

private:
    Nodes m_bindings;
    NodePtr m_body;
};

class Var final : public ExpressionNode {
public:
    // Holds a reference to a binding owned by a Let, which must outlive it. The binding is
    // evaluated anew on each read, so a variable used twice is computed twice.
    explicit Var(const ExpressionNode& binding) : ExpressionNode(binding.dependence()), m_binding(binding) {}
    ExpressionValue evaluate(const ExpressionContext& context) const override { return m_binding.evaluate(context); }

private:
    const ExpressionNode& m_binding;
};

} // namespace

NodePtr makeLiteral(ExpressionValue value)
{
    return std::make_unique<Literal>(value);
}

NodePtr makeZoom()
{
    return std::make_unique<Zoom>();
}

NodePtr makeGeometryType()
{
    return std::make_unique<GeometryTypeOf>();
}

NodePtr makeId()
{
    return std::make_unique<FeatureId>();
}

NodePtr makeGet(NodePtr key)
{
    return std::make_unique<Property<false>>(std::move(key));
}

NodePtr makeHas(NodePtr key)
{
    return std::make_unique<Property<true>>(std::move(key));
}

NodePtr makeLet(Nodes bindings, NodePtr body)
{
    return std::make_unique<Let>(std::move(bindings), std::move(body));
}

NodePtr makeVar(const ExpressionNode& binding)
{
    return std::make_unique<Var>(binding);
}

// A node that depends on nothing is evaluated once with an empty context and replaced by a
// literal, so ["+", 1, 2] becomes 3. Literals and dependent nodes are returned unchanged.
NodePtr fold(NodePtr node)
{
    if (node->dependence() != kOnNothing || node->literal())
        return node;
    return makeLiteral(node->evaluate({}));
}

// A colour passes through, a string is parsed as CSS and may yield no value, and anything else
// gives no value.
std::optional<QColor> colorOf(const ExpressionValue& value)
{
    if (const auto* colour = value.color())
        return *colour;
    if (const auto* text = value.string())
        return parseCssColor(*text);
    return std::nullopt;
}

} // namespace map::detail
