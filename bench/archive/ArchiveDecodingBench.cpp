// Decoding and converting an archive reply of 10,000 photos and 2,000 clusters, beside a bare
// parse of the same bytes with Qt's JSON parser.
#include "core/NetworkService.h"
#include "core/PhotoItemConversion.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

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

void DecodeAndConvert(benchmark::State& state)
{
    const QString base = QStringLiteral("https://archive.example");
    for (auto _ : state) {
        auto response = core::NetworkService::decode(reply());
        const auto& data = *response->result;
        auto photos = core::photoItems(data.photos, base);
        QList<core::ClusterItem> clusters;
        clusters.reserve(data.clusters.size());
        for (const auto& cluster : data.clusters)
            clusters.append(*core::makeClusterItem(cluster));
        benchmark::DoNotOptimize(photos);
        benchmark::DoNotOptimize(clusters);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
}

BENCHMARK(BareQtJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAndConvert)->Unit(benchmark::kMillisecond);

} // namespace
