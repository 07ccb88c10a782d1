#pragma once

#include "base/Result.h"
#include "map/Feature.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace map {

// The offline world map compiled into this library: Natural Earth 1:50m land ("land",
// polygons), its coastlines ("coastline", lines) and the borders between countries
// ("borders", lines). Styles name a layer as GeoJSON data "builtin:<layer>".
class Basemap {
public:
    // The compiled-in basemap, decoded once on first use; safe to call from any thread.
    static const base::Result<Basemap>& builtin();
    // Decodes the compact form written by tools/basemap-convert; BasemapCorrupt when the
    // bytes are not such a basemap.
    static base::Result<Basemap> decode(const QByteArray& bytes);

    // The layer's features, or null for an unknown name.
    std::shared_ptr<const FeatureCollection> layer(const QString& name) const;
    QStringList layerNames() const;

private:
    std::map<QString, std::shared_ptr<const FeatureCollection>> m_layers;
};

} // namespace map
