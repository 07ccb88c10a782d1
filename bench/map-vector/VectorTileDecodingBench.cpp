// Decoding a real city tile (San Francisco at zoom 15 from the public fixture suite: roads,
// 2,185 buildings, labels, contours; 101 KB) beside the floor: a bare protozero walk of the same
// bytes that visits every field of every layer, feature, value and geometry and builds nothing.
// The two run by turns (Interleaved.h).
#include "Interleaved.h"

#include "map/VectorTile.h"

#include <protozero/pbf_reader.hpp>

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QByteArray& cityTile()
{
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(YM_MVT_FIXTURES_DIR "/real-world/sanfrancisco/15-5238-12666.mvt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

// Reads every field of a message, descending into the messages named by `nested` (field
// numbers of length-delimited fields that hold messages) and summing every number it meets.
quint64 walkValue(protozero::pbf_reader value)
{
    quint64 sum = 0;
    while (value.next()) {
        switch (value.wire_type()) {
        case protozero::pbf_wire_type::varint:
            sum += value.get_uint64();
            break;
        case protozero::pbf_wire_type::fixed32:
            sum += value.get_fixed32();
            break;
        case protozero::pbf_wire_type::fixed64:
            sum += value.get_fixed64();
            break;
        default:
            sum += value.get_view().size();
        }
    }
    return sum;
}

quint64 walkFeature(protozero::pbf_reader feature)
{
    quint64 sum = 0;
    while (feature.next()) {
        switch (feature.tag()) {
        case 2:
        case 4:
            for (const quint32 integer : feature.get_packed_uint32())
                sum += integer;
            break;
        default:
            sum += feature.get_uint64();
        }
    }
    return sum;
}

quint64 walkTile(const QByteArray& bytes)
{
    quint64 sum = 0;
    protozero::pbf_reader tile(bytes.constData(), std::size_t(bytes.size()));
    while (tile.next(3)) {
        protozero::pbf_reader layer = tile.get_message();
        while (layer.next()) {
            switch (layer.tag()) {
            case 2:
                sum += walkFeature(layer.get_message());
                break;
            case 4:
                sum += walkValue(layer.get_message());
                break;
            case 1:
            case 3:
                sum += layer.get_view().size();
                break;
            default:
                sum += layer.get_uint64();
            }
        }
    }
    return sum;
}

void DecodeCityTile(benchmark::State& state)
{
    if (cityTile().isEmpty()) {
        state.SkipWithError("the fixture suite is not installed (scripts/fixtures.sh)");
        return;
    }
    for (auto _ : state) {
        auto tile = map::decodeVectorTile(cityTile());
        benchmark::DoNotOptimize(tile);
    }
    state.SetBytesProcessed(state.iterations() * cityTile().size());
}

void FloorProtozeroWalk(benchmark::State& state)
{
    if (cityTile().isEmpty()) {
        state.SkipWithError("the fixture suite is not installed (scripts/fixtures.sh)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(walkTile(cityTile()));
    state.SetBytesProcessed(state.iterations() * cityTile().size());
}

const bool paired = interleaved::pair("DecodeCityTile", DecodeCityTile, "FloorProtozeroWalk", FloorProtozeroWalk, 0,
                                      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.3); });

} // namespace
