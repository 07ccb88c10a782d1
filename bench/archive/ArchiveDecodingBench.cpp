// Decoding and converting an archive reply of 10,000 photos and 2,000 clusters, beside bare
// parses of the same bytes with simdjson (the floor) and with Qt's JSON parser.
#include "FloorReporter.h"

#include "core/ArchiveReplyDecoder.h"
#include "core/NetworkService.h"
#include "core/PhotoItemConversion.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace {

QByteArray makeReply(int photos, int clusters)
{
    QRandomGenerator random(7);
    const char* directions[] = {"n", "ne", "e", "es", "s", "sw", "w", "nw", "unknown"};
    QByteArray json = R"({"result":{"clusters":[)";
    for (int i = 0; i < clusters; ++i) {
        if (i)
            json += ',';
        json += QStringLiteral(R"({"geo":[%1,%2],"c":%3})")
                    .arg(59.0 + random.generateDouble(), 0, 'g', 15)
                    .arg(30.0 + random.generateDouble(), 0, 'g', 15)
                    .arg(random.bounded(2, 5000))
                    .toUtf8();
    }
    json += R"(],"photos":[)";
    for (int i = 0; i < photos; ++i) {
        if (i)
            json += ',';
        const int year = 1826 + random.bounded(175);
        json += QStringLiteral(R"({"cid":%1,"file":"d/%2/%3.jpg","year":%4,"year2":%5,"title":"Street scene number %1","dir":"%6","geo":[%7,%8]})")
                    .arg(100000 + i)
                    .arg(i % 97)
                    .arg(i)
                    .arg(year)
                    .arg(year + random.bounded(10))
                    .arg(QLatin1String(directions[i % 9]))
                    .arg(59.0 + random.generateDouble(), 0, 'g', 15)
                    .arg(30.0 + random.generateDouble(), 0, 'g', 15)
                    .toUtf8();
    }
    json += "]}}";
    return json;
}

const QByteArray& reply()
{
    static const QByteArray data = makeReply(10000, 2000);
    return data;
}

void BareQtJsonParse(benchmark::State& state)
{
    for (auto _ : state) {
        auto document = QJsonDocument::fromJson(reply());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
}

// simdjson's whole-document parse at its fastest: a warm parser and an already padded copy.
void BareSimdjsonParse(benchmark::State& state)
{
    const simdjson::padded_string bytes(reply().constData(), std::size_t(reply().size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(bytes).get(root) != simdjson::SUCCESS)
            state.SkipWithError("not JSON");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
}

// What the provider does with a reply: the envelope decoded, then photos and clusters converted.
void convert(benchmark::State& state, const core::Response<core::PhotosResponseData>& response)
{
    static const QString base = QStringLiteral("https://archive.example");
    const auto& data = *response.result;
    auto photos = core::photoItems(data.photos, base);
    QList<core::ClusterItem> clusters;
    clusters.reserve(data.clusters.size());
    for (const auto& cluster : data.clusters)
        clusters.append(*core::makeClusterItem(cluster));
    if (photos.size() != 10000 || clusters.size() != 2000)
        state.SkipWithError("wrong number of photos or clusters");
    benchmark::DoNotOptimize(photos);
    benchmark::DoNotOptimize(clusters);
}

void decodeAndConvert(benchmark::State& state, std::optional<core::Response<core::PhotosResponseData>> (*decode)(const QByteArray&))
{
    for (auto _ : state) {
        const auto response = decode(reply());
        if (!response || !response->result)
            state.SkipWithError("not decoded");
        else
            convert(state, *response);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
}

// As the network service decodes a reply.
void DecodeAndConvert(benchmark::State& state)
{
    decodeAndConvert(state, [](const QByteArray& body) -> std::optional<core::Response<core::PhotosResponseData>> {
        auto response = core::NetworkService::decode(body);
        if (!response)
            return std::nullopt;
        return std::move(*response);
    });
}

// The same through Qt's JSON tree, the way every reply was read before the direct read.
void DecodeAndConvertThroughJsonTree(benchmark::State& state)
{
    decodeAndConvert(state, [](const QByteArray& body) { return core::ArchiveReplyDecoder::decodeJsonTree(body); });
}

BENCHMARK(BareSimdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BareQtJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAndConvertThroughJsonTree)->Unit(benchmark::kMillisecond);

const bool compared = FloorReporter::compare("DecodeAndConvert", "BareSimdjsonParse", 5.0)
    && FloorReporter::compare("DecodeAndConvert", "BareQtJsonParse")
    && FloorReporter::compare("DecodeAndConvertThroughJsonTree", "BareSimdjsonParse");

} // namespace
