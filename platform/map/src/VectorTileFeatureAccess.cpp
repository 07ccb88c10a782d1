/*
 * Exposes one decoded feature to expressions: its id, and its properties converted from the tile's
 * value variant into ExpressionValue. A missing id or property yields an empty ExpressionValue.
 * hasProperty also answers false for a value that holds monostate.
 */
#include "map/VectorTileFeatureAccess.h"

namespace map {

namespace {

struct ToExpression {
    ExpressionValue operator()(std::monostate) const { return {}; }
    ExpressionValue operator()(const QString& value) const { return value; }
    ExpressionValue operator()(double value) const { return value; }
    ExpressionValue operator()(qint64 value) const { return value; }
    ExpressionValue operator()(quint64 value) const { return value; }
    ExpressionValue operator()(bool value) const { return value; }
};

} // namespace

ExpressionValue VectorTileFeatureAccess::id() const
{
    return m_feature->id ? ExpressionValue(*m_feature->id) : ExpressionValue();
}

const VectorTileValue* VectorTileFeatureAccess::find(QStringView key) const
{
    const auto& tags = m_feature->tags;
    // The first tag whose key matches decides. A bad value index then gives null rather than a
    // later match, while key indices past the table are skipped.
    for (std::size_t i = 0; i + 1 < tags.size(); i += 2) {
        if (tags[i] < m_layer->keys.size() && m_layer->keys[tags[i]] == key)
            return tags[i + 1] < m_layer->values.size() ? &m_layer->values[tags[i + 1]] : nullptr;
    }
    return nullptr;
}

ExpressionValue VectorTileFeatureAccess::property(QStringView key) const
{
    const VectorTileValue* value = find(key);
    return value ? std::visit(ToExpression(), *value) : ExpressionValue();
}

bool VectorTileFeatureAccess::hasProperty(QStringView key) const
{
    const VectorTileValue* value = find(key);
    return value && !std::holds_alternative<std::monostate>(*value);
}

} // namespace map
