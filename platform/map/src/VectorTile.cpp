/*
 * Lookups into a decoded tile and an estimate of its memory. Keys, properties and layers are found
 * by linear scans that return the first match, so a duplicate key or layer name resolves to its
 * earliest entry, and a miss gives an empty optional or null. byteSize adds container capacities
 * rather than sizes, so reserved but unused room is counted too.
 */
#include "map/VectorTile.h"

namespace map {

std::optional<quint32> VectorTileLayer::keyIndex(QStringView key) const
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return quint32(i);
    }
    return std::nullopt;
}

// Tags alternate key index and value index. The loop stops before an unpaired last tag, and a
// matching pair whose value index is past the table is passed over while the scan goes on.
const VectorTileValue* VectorTileLayer::property(const VectorTileFeature& feature, quint32 keyIndex) const
{
    for (std::size_t i = 0; i + 1 < feature.tags.size(); i += 2) {
        if (feature.tags[i] == keyIndex && feature.tags[i + 1] < values.size())
            return &values[feature.tags[i + 1]];
    }
    return nullptr;
}

const VectorTileValue* VectorTileLayer::property(const VectorTileFeature& feature, QStringView key) const
{
    const auto index = keyIndex(key);
    return index ? property(feature, *index) : nullptr;
}

const VectorTileLayer* VectorTile::layer(QStringView name) const
{
    for (const VectorTileLayer& candidate : layers) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

qint64 VectorTile::byteSize() const
{
    const auto text = [](const QString& string) { return qint64(sizeof(QString)) + string.capacity() * qint64(sizeof(QChar)); };
    // Each QString inside a value variant is counted in the values' capacity below.
    qint64 size = sizeof(VectorTile) + qint64(layers.capacity() * sizeof(VectorTileLayer));
    for (const VectorTileLayer& layer : layers) {
        size += text(layer.name);
        for (const QString& key : layer.keys)
            size += text(key);
        size += qint64(layer.values.capacity() * sizeof(VectorTileValue));
        for (const VectorTileValue& value : layer.values) {
            // That QString object was already counted in the values' capacity, so only its
            // character buffer is added here.
            if (const auto* string = std::get_if<QString>(&value))
                size += text(*string) - qint64(sizeof(QString));
        }
        size += qint64(layer.features.capacity() * sizeof(VectorTileFeature));
        for (const VectorTileFeature& feature : layer.features) {
            size += qint64(feature.tags.capacity() * sizeof(quint32));
            size += qint64(feature.geometry.capacity() * sizeof(std::vector<QPoint>));
            for (const auto& part : feature.geometry)
                size += qint64(part.capacity() * sizeof(QPoint));
        }
    }
    return size;
}

} // namespace map
