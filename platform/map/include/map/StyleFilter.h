#pragma once

#include "map/Feature.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace map {

// A layer's feature filter in the classic form of the style format:
//   ["==", key, value]  ["!=", key, value]  ["in", key, v1, v2 ...]  ["!in", key, v1 ...]
//   ["has", key]  ["!has", key]  ["all", f1, f2 ...]  ["any", f1, f2 ...]
// `key` names a feature property; "$type" stands for the geometry type ("Point",
// "LineString", "Polygon"). Values compare by JSON type and value. No filter matches all.
class StyleFilter {
public:
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxItems = 1024;

    StyleFilter() = default;
    // The filter of a JSON array, or nothing when it uses anything outside the form above
    // or exceeds kMaxDepth levels or kMaxItems values in all.
    static std::optional<StyleFilter> parse(const QJsonValue& json);

    bool matches(const Feature& feature) const;

private:
    enum class Op { Always, Equal, NotEqual, In, NotIn, Has, NotHas, All, Any };

    static std::optional<StyleFilter> parse(const QJsonValue& json, int depth, int& items);

    Op m_op = Op::Always;
    QString m_key;
    QJsonArray m_values;
    std::vector<StyleFilter> m_children;
};

} // namespace map
