/*
 * Parses a style document into a Style. The JSON is read within size and depth limits, and the
 * document must be version 8 with a layers array. Sources are read, then layers, and warnings
 * collect the parts left out. The file also builds a fallback style with one background layer, and
 * lists the sources' distinct attributions.
 */
#include "map/Style.h"

#include "JsonReading.h"
#include "LogText.h"
#include "StyleReading.h"
#include "StyleWarnings.h"
#include "map/Errors.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace map {

base::Result<Style> Style::parse(const QByteArray& document)
{
    auto json = detail::readJson(document, kMaxBytes, kMaxDepth, ErrorCode::StyleTooLarge, ErrorCode::StyleUnreadable);
    if (!json)
        return base::failure(json.error());
    const auto root = json->object();
    // Only version 8 is accepted. A non-object root fails here, because isObject is checked before
    // the empty root's fields matter.
    if (!json->isObject() || root.value(QLatin1String("version")) != QJsonValue(8)
        || !root.value(QLatin1String("layers")).isArray())
        return base::failure(makeError(ErrorCode::StyleUnreadable));
    const auto sources = root.value(QLatin1String("sources"));
    // A missing "sources" reads as an empty object, while any other non-object type rejects the
    // whole document.
    if (!sources.isObject() && !sources.isUndefined())
        return base::failure(makeError(ErrorCode::StyleUnreadable));

    Style style;
    style.name = root.value(QLatin1String("name")).toString();
    detail::StyleWarnings warnings(kMaxWarnings);
    // Sources go into `style` before readLayers runs on the same style.
    detail::readSources(sources.toObject(), style, warnings);
    detail::readLayers(root.value(QLatin1String("layers")).toArray(), style, warnings);
    // "metadata" is free-form data for the style's tools, nothing to draw.
    static const QStringList known{QStringLiteral("version"), QStringLiteral("name"), QStringLiteral("sources"),
                                   QStringLiteral("layers"), QStringLiteral("metadata")};
    // Unknown top-level keys are warned about, not rejected.
    for (const auto& key : root.keys()) {
        if (!known.contains(key))
            warnings.add(QStringLiteral("%1 ignored").arg(detail::quoted(key)));
    }
    style.warnings = warnings.list();
    if (!style.warnings.isEmpty())
        qWarning().noquote() << "map: style parts left out:" << detail::cappedList(style.warnings);
    return style;
}

Style Style::fallback(const QColor& background)
{
    Style style;
    StyleLayer layer;
    layer.id = QStringLiteral("background");
    layer.paint.backgroundColor = StyleProperty<QColor>(background);
    style.layers.push_back(std::move(layer));
    return style;
}

QStringList Style::attributions() const
{
    QStringList result;
    for (const auto& [id, source] : sources) {
        // Empty and repeated attributions are skipped, and the rest keep the order in which the
        // sources are iterated.
        if (!source.attribution.isEmpty() && !result.contains(source.attribution))
            result.append(source.attribution);
    }
    return result;
}

} // namespace map
