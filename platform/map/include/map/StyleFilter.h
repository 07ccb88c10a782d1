#pragma once

#include "map/Feature.h"
#include "map/StyleExpression.h"

#include <QJsonValue>
#include <QString>

#include <expected>
#include <optional>

namespace map {

// A layer's feature filter: an expression that yields a boolean, or one of the classic forms
//   ["==", key, value]  ["!=", key, value]  ["<", key, value] ...  ["in", key, v1, v2 ...]
//   ["!in", key, v1 ...]  ["has", key]  ["!has", key]  ["all", f ...]  ["any", f ...]  ["none", f ...]
// where `key` names a feature property, "$type" the geometry type ("Point", "LineString",
// "Polygon") and "$id" the id (see StyleExpression for both). A feature matches when the filter
// yields true; anything else (false, an error, another value) leaves it out. No filter matches all.
class StyleFilter {
public:
    static constexpr int kMaxDepth = StyleExpression::kMaxDepth;
    static constexpr int kMaxItems = StyleExpression::kMaxItems;

    StyleFilter() = default;
    // The filter, or the problem with it in a short English text.
    static std::expected<StyleFilter, QString> parse(const QJsonValue& json);

    // Whether every feature matches (no filter, or a constant true one).
    bool matchesAll() const { return !m_expression; }
    bool dependsOnZoom() const { return m_expression && m_expression->dependsOnZoom(); }
    bool dependsOnFeature() const { return m_expression && m_expression->dependsOnFeature(); }

    bool matches(const FeatureAccess& feature, double zoom) const;
    // A GeoJSON feature.
    bool matches(const Feature& feature, double zoom = 0) const;
    // Without a feature: for one whose filter depends on the zoom at most.
    bool matchesAt(double zoom) const;

private:
    std::optional<StyleExpression> m_expression;
};

} // namespace map
