// Rebuilding the favourites list from 10,000 stored records (open the store, read every
// record, turn each into a photo; warm, cold and after a change to a record), beside a bare
// SQLite read of the same rows (open, read every column into plain values) in the same run.
// The store works on its own queue, so every figure is wall-clock time. Each figure and its floor
// run by turns under the same allocator policy as the app (base/AllocatorPolicy.h); after a
// change, both sides first make the same change outside the timing, so both meet the heap and the
// store it left. YM_BENCH_GLIBC_DEFAULTS=1 leaves glibc's own thresholds.
#include "Interleaved.h"

#include "base/AllocatorPolicy.h"

#include "core/FavoritesListBuilder.h"
#include "core/RealmDatabase.h"

#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 10000;

core::RealmPhoto record(int i, const QString& title)
{
    const char* directions[] = {"n", "ne", "e", "es", "s", "sw", "w", "nw", "unknown"};
    core::RealmPhoto r;
    r.cid = 100000 + i;
    r.direction = QLatin1String(directions[i % 9]);
    r.file = QStringLiteral("https://pastvu.com/_p/a/d/%1/%2.jpg").arg(i % 97).arg(i);
    r.preview = QStringLiteral("https://pastvu.com/_p/h/d/%1/%2.jpg").arg(i % 97).arg(i);
    r.lat = 59.0 + i * 1e-5;
    r.lng = 30.0 + i * 1e-5;
    r.title = title;
    r.year1 = 1826 + i % 175;
    r.year2 = r.year1 + i % 10;
    return r;
}

core::RealmDatabase& database()
{
    static core::RealmDatabase* db = [] {
        QStandardPaths::setTestModeEnabled(true);
        const QString path = core::RealmDatabase::defaultConfiguration().filePath;
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        auto* created = new core::RealmDatabase();
        QList<core::RealmPhoto> records;
        for (int i = 0; i < kRecords; ++i)
            records.append(record(i, QStringLiteral("Street scene number %1").arg(i)));
        if (!created->add(records))
            qFatal("could not fill the store");
        return created;
    }();
    return *db;
}

// The provider's rebuild: fetch every record through the store (a fresh handle on the store's
// queue) and build the list. A rebuild follows every change, so the builder has the records and
// photos of the previous build at hand; the cold variant starts each rebuild with a new builder.
QList<core::Photo> rebuildOnce(benchmark::State& state, core::RealmDatabase& db, core::FavoritesListBuilder& builder)
{
    QList<core::Photo> photos;
    if (auto records = db.objects<core::RealmPhoto>())
        photos = builder.build(*records);
    if (photos.size() != kRecords)
        state.SkipWithError("wrong number of photos");
    benchmark::DoNotOptimize(photos);
    return photos;
}

void rebuild(benchmark::State& state, bool warm)
{
    core::RealmDatabase& db = database();
    core::FavoritesListBuilder kept;
    for (auto _ : state) {
        core::FavoritesListBuilder fresh;
        rebuildOnce(state, db, warm ? kept : fresh);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FavoritesRebuild(benchmark::State& state)
{
    rebuild(state, true);
}

void BM_FavoritesRebuildCold(benchmark::State& state)
{
    rebuild(state, false);
}

// Changes a stored favourite, a different one each time: its record replaced by one with another
// title, which the store lists last. Returns the new title.
QString changeOne(benchmark::State& state, core::RealmDatabase& db, int& changes)
{
    const int index = changes % kRecords;
    const QString title = QStringLiteral("Changed %1").arg(++changes);
    auto found = db.objects<core::RealmPhoto>(store::Predicate(QStringLiteral("cid = %d"), {qint64(100000 + index)}));
    if (!found || found->size() != 1 || !db.cascadeDelete(*found) || !db.add(record(index, title)))
        state.SkipWithError("could not change the store");
    return title;
}

// As the provider meets it: every rebuild follows a change to a stored favourite (outside the
// timing, a different one each time: its record replaced by one with another title, which the
// store lists last), and the builder has the list of the rebuild before.
void BM_FavoritesRebuildAfterChange(benchmark::State& state)
{
    core::RealmDatabase& db = database();
    core::FavoritesListBuilder builder;
    rebuildOnce(state, db, builder);
    static int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString title = changeOne(state, db, changes);
        state.ResumeTiming();
        const QList<core::Photo> photos = rebuildOnce(state, db, builder);
        if (photos.isEmpty() || photos.last().title != title)
            state.SkipWithError("the change is not in the list");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

std::string stdText(sqlite3_stmt* statement, int column)
{
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)), size_t(sqlite3_column_bytes(statement, column)));
}

QString qtText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)), sqlite3_column_bytes(statement, column));
}

template <class Text>
struct Row {
    sqlite3_int64 cid;
    Text direction, file, preview, title;
    double lat, lng;
    sqlite3_int64 year1, year2;
};

template <class Text>
void bareRead(benchmark::State& state, Text (*text)(sqlite3_stmt*, int), bool afterChange = false)
{
    core::RealmDatabase& store = database();
    const QByteArray path = QFile::encodeName(core::RealmDatabase::defaultConfiguration().filePath);
    static int changes = 0;
    for (auto _ : state) {
        if (afterChange) {
            state.PauseTiming();
            changeOne(state, store, changes);
            state.ResumeTiming();
        }
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        std::vector<Row<Text>> rows;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, "SELECT cid, direction, file, preview, lat, lng, title, year1, year2 FROM RealmPhoto ORDER BY _key", -1,
                                  &statement, nullptr) != SQLITE_OK) {
            state.SkipWithError("could not read");
        }
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int64(statement, 0), text(statement, 1), text(statement, 2), text(statement, 3), text(statement, 6),
                            sqlite3_column_double(statement, 4), sqlite3_column_double(statement, 5), sqlite3_column_int64(statement, 7),
                            sqlite3_column_int64(statement, 8)});
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (rows.size() != size_t(kRecords))
            state.SkipWithError("wrong number of rows");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The baseline: the rows' columns into plain C++ values.
void BM_BareSqliteRead(benchmark::State& state)
{
    bareRead(state, stdText);
}

// The same with the texts as Qt strings, as the program holds them.
void BM_BareSqliteReadQString(benchmark::State& state)
{
    bareRead(state, qtText);
}

// The same read after the change the rebuild after a change follows.
void BM_BareSqliteReadQStringAfterChange(benchmark::State& state)
{
    bareRead(state, qtText, true);
}

// A second name for the floor of a second figure.
void BM_BareSqliteReadQStringCold(benchmark::State& state)
{
    bareRead(state, qtText);
}

const bool policy = [] {
    const bool glibcDefaults = qEnvironmentVariableIntValue("YM_BENCH_GLIBC_DEFAULTS") == 1;
    const bool applied = !glibcDefaults && base::applyAllocatorPolicy();
    std::fprintf(stderr, "Allocator: %s\n", applied ? "the program's policy (base/AllocatorPolicy.h)" : "glibc's own thresholds");
    return applied;
}();

const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
const bool paired
    = interleaved::pair("BM_FavoritesRebuild", BM_FavoritesRebuild, "BM_BareSqliteReadQString", BM_BareSqliteReadQString, 1.5, setup)
    && interleaved::pair("BM_FavoritesRebuildAfterChange", BM_FavoritesRebuildAfterChange, "BM_BareSqliteReadQStringAfterChange",
                         BM_BareSqliteReadQStringAfterChange, 1.5, setup)
    && interleaved::pair("BM_FavoritesRebuildCold", BM_FavoritesRebuildCold, "BM_BareSqliteReadQStringCold",
                         BM_BareSqliteReadQStringCold, 0, setup)
    && interleaved::pair("BM_BareSqliteReadIntoQStrings", BM_BareSqliteReadQString, "BM_BareSqliteRead", BM_BareSqliteRead, 0,
                         setup);

} // namespace
