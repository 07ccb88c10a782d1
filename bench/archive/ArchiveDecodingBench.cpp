// Decoding and converting an archive reply of 10,000 photos and 2,000 clusters, beside bare
// parses of the same bytes with simdjson (the floor) and with Qt's JSON parser, by turns.
//
// Twice: with a warm heap (the memory of the last reply still at hand), and with a cold one
// (every free page given back to the kernel before each reply, as after an idle worker thread's
// heap was trimmed, or a process's first reply). The program's allocator policy applies as in
// the app (base/AllocatorPolicy.h); YM_BENCH_GLIBC_DEFAULTS=1 leaves glibc's own thresholds.
#include "Interleaved.h"

#include "base/AllocatorPolicy.h"

#include "core/ArchiveReplyDecoder.h"
#include "core/NetworkService.h"
#include "core/PhotoItemConversion.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Gives every free page back to the kernel, outside the measured time.
void coolHeap(benchmark::State& state)
{
    state.PauseTiming();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    state.ResumeTiming();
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
void bareSimdjsonParse(benchmark::State& state, bool coldHeap)
{
    const simdjson::padded_string bytes(reply().constData(), std::size_t(reply().size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        if (coldHeap)
            coolHeap(state);
        simdjson::dom::element root;
        if (parser.parse(bytes).get(root) != simdjson::SUCCESS)
            state.SkipWithError("not JSON");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
}

void BareSimdjsonParse(benchmark::State& state)
{
    bareSimdjsonParse(state, false);
}

// One parse on a thread of its own, as the first reply a worker thread reads: the parser's
// buffers and the heap are the thread's first.
void BareSimdjsonParseOnNewThread(benchmark::State& state)
{
    const simdjson::padded_string bytes(reply().constData(), std::size_t(reply().size()));
    for (auto _ : state) {
        std::thread([&] {
            simdjson::dom::parser parser;
            simdjson::dom::element root;
            if (parser.parse(bytes).get(root) != simdjson::SUCCESS)
                state.SkipWithError("not JSON");
            benchmark::DoNotOptimize(root);
        }).join();
    }
}

void BareSimdjsonParseColdHeap(benchmark::State& state)
{
    bareSimdjsonParse(state, true);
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

void decodeAndConvert(benchmark::State& state, std::optional<core::Response<core::PhotosResponseData>> (*decode)(const QByteArray&),
                      bool coldHeap = false)
{
    for (auto _ : state) {
        if (coldHeap)
            coolHeap(state);
        const auto response = decode(reply());
        if (!response || !response->result)
            state.SkipWithError("not decoded");
        else
            convert(state, *response);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * reply().size());
}

// As the network service decodes a reply.
std::optional<core::Response<core::PhotosResponseData>> decodeAsTheService(const QByteArray& body)
{
    auto response = core::NetworkService::decode(body);
    if (!response)
        return std::nullopt;
    return std::move(*response);
}

void DecodeAndConvert(benchmark::State& state)
{
    decodeAndConvert(state, decodeAsTheService);
}

void DecodeAndConvertColdHeap(benchmark::State& state)
{
    decodeAndConvert(state, decodeAsTheService, true);
}

void DecodeAndConvertOnNewThread(benchmark::State& state)
{
    for (auto _ : state) {
        std::thread([&] {
            const auto response = decodeAsTheService(reply());
            if (!response || !response->result)
                state.SkipWithError("not decoded");
            else
                convert(state, *response);
        }).join();
    }
}

// Reply after reply on one worker thread (the app's decoding thread), the heap its own arena.
void DecodeAndConvertOnWorker(benchmark::State& state)
{
    std::thread([&] { decodeAndConvert(state, decodeAsTheService); }).join();
}

void BareSimdjsonParseOnWorker(benchmark::State& state)
{
    std::thread([&] { bareSimdjsonParse(state, false); }).join();
}

// The same through Qt's JSON tree, the way every reply was read before the direct read.
void DecodeAndConvertThroughJsonTree(benchmark::State& state)
{
    decodeAndConvert(state, [](const QByteArray& body) { return core::ArchiveReplyDecoder::decodeJsonTree(body); });
}

const bool policy = [] {
    const bool glibcDefaults = qEnvironmentVariableIntValue("YM_BENCH_GLIBC_DEFAULTS") == 1;
    const bool applied = !glibcDefaults && base::applyAllocatorPolicy();
    std::fprintf(stderr, "Allocator: %s\n", applied ? "the program's policy (base/AllocatorPolicy.h)" : "glibc's own thresholds");
    return applied;
}();

const auto milliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
const bool paired = interleaved::pair("DecodeAndConvert", DecodeAndConvert, "BareSimdjsonParse", BareSimdjsonParse, 5.0, milliseconds)
    && interleaved::pair("DecodeAndConvertColdHeap", DecodeAndConvertColdHeap, "BareSimdjsonParseColdHeap",
                         BareSimdjsonParseColdHeap, 5.0, milliseconds)
    && interleaved::pair("DecodeAndConvertOnNewThread", DecodeAndConvertOnNewThread, "BareSimdjsonParseOnNewThread",
                         BareSimdjsonParseOnNewThread, 5.0, milliseconds)
    && interleaved::pair("DecodeAndConvertOnWorker", DecodeAndConvertOnWorker, "BareSimdjsonParseOnWorker",
                         BareSimdjsonParseOnWorker, 5.0, milliseconds)
    && interleaved::pair("DecodeAndConvertThroughJsonTree", DecodeAndConvertThroughJsonTree, "BareQtJsonParse",
                         BareQtJsonParse, 0, milliseconds);

} // namespace
