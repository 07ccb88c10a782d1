#include "map/StyleFilter.h"

#include <algorithm>

namespace map {

namespace {

QJsonValue valueOf(const Feature& feature, const QString& key)
{
    if (key == QLatin1String("$type")) {
        switch (feature.kind) {
        case Feature::Kind::Point:
            return QStringLiteral("Point");
        case Feature::Kind::Line:
            return QStringLiteral("LineString");
        case Feature::Kind::Polygon:
            return QStringLiteral("Polygon");
        }
    }
    return feature.properties.value(key);
}

bool isScalar(const QJsonValue& value)
{
    return value.isString() || value.isDouble() || value.isBool() || value.isNull();
}

} // namespace

std::optional<StyleFilter> StyleFilter::parse(const QJsonValue& json)
{
    int items = 0;
    return parse(json, 0, items);
}

std::optional<StyleFilter> StyleFilter::parse(const QJsonValue& json, int depth, int& items)
{
    const auto array = json.toArray();
    if (!json.isArray() || array.isEmpty() || depth >= kMaxDepth || (items += int(array.size())) > kMaxItems)
        return std::nullopt;
    const auto name = array.at(0).toString();
    StyleFilter filter;
    if (name == QLatin1String("all") || name == QLatin1String("any")) {
        filter.m_op = name == QLatin1String("all") ? Op::All : Op::Any;
        for (qsizetype i = 1; i < array.size(); ++i) {
            auto child = parse(array.at(i), depth + 1, items);
            if (!child)
                return std::nullopt;
            filter.m_children.push_back(std::move(*child));
        }
        return filter;
    }
    if (array.size() < 2 || !array.at(1).isString())
        return std::nullopt;
    filter.m_key = array.at(1).toString();
    for (qsizetype i = 2; i < array.size(); ++i) {
        if (!isScalar(array.at(i)))
            return std::nullopt;
        filter.m_values.append(array.at(i));
    }
    const auto values = filter.m_values.size();
    if ((name == QLatin1String("==") || name == QLatin1String("!=")) && values == 1)
        filter.m_op = name == QLatin1String("==") ? Op::Equal : Op::NotEqual;
    else if (name == QLatin1String("in") || name == QLatin1String("!in"))
        filter.m_op = name == QLatin1String("in") ? Op::In : Op::NotIn;
    else if ((name == QLatin1String("has") || name == QLatin1String("!has")) && values == 0)
        filter.m_op = name == QLatin1String("has") ? Op::Has : Op::NotHas;
    else
        return std::nullopt;
    return filter;
}

bool StyleFilter::matches(const Feature& feature) const
{
    switch (m_op) {
    case Op::Always:
        return true;
    case Op::Equal:
    case Op::NotEqual:
        return (valueOf(feature, m_key) == m_values.at(0)) == (m_op == Op::Equal);
    case Op::In:
    case Op::NotIn:
        return m_values.contains(valueOf(feature, m_key)) == (m_op == Op::In);
    case Op::Has:
    case Op::NotHas: {
        const bool has = m_key == QLatin1String("$type") || feature.properties.contains(m_key);
        return has == (m_op == Op::Has);
    }
    case Op::All:
        return std::ranges::all_of(m_children, [&](const StyleFilter& child) { return child.matches(feature); });
    case Op::Any:
        return std::ranges::any_of(m_children, [&](const StyleFilter& child) { return child.matches(feature); });
    }
    return false;
}

} // namespace map
