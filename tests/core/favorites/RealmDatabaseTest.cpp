/*
 * Tests RealmDatabase on files in the test data folder. It covers migration from older schema
 * versions, how migrated records read back through the provider, adding, querying and cascade
 * deletion, change observation, and a damaged file. makeOldFile writes an old file directly with
 * the store: it uses the current RealmPhoto schema with the type of `file` swapped, and
 * RealmDatabase then opens the file. The last test checks that the core container offers the
 * store, the favourites provider and the library processor.
 */
#include "StoreFixture.h"
#include "TestSupport.h"

#include "core/Database.h"
#include "core/FavoritesProviderService.h"
#include "core/FavoritesProviderLayer.h"
#include "core/LibraryProcessorLayer.h"
#include "core/PhotoItemConversion.h"
#include "core/YestermapCore.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <atomic>
#include <mutex>

using namespace core;

namespace {

// The stored shape of RealmPhoto in files of earlier versions, with `file` of the given type.
store::ObjectSchema oldSchema(store::PropertyType fileType)
{
    store::ObjectSchema schema = RealmPhoto::objectType().schema();
    // Only the type of `file` changes; every other property keeps its current shape.
    schema.properties[schema.indexOf("file")].type = fileType;
    return schema;
}

// Writes a file at `version` holding `files` (values of `file`), each with preview "old preview".
void makeOldFile(quint64 version, const QList<store::Value>& files, store::PropertyType fileType = store::PropertyType::String)
{
    store::Configuration configuration;
    // This is the path RealmDatabase opens by default, so the next RealmDatabase finds this file.
    configuration.filePath = RealmDatabase::defaultConfiguration().filePath;
    configuration.schemaVersion = version;
    configuration.objectTypes = {oldSchema(fileType)};
    auto opened = store::Store::open(configuration);
    ASSERT_TRUE(opened.has_value());
    // DynamicObject takes a shared schema, made here from the one in the configuration.
    auto schema = std::make_shared<const store::ObjectSchema>(configuration.objectTypes.first());
    auto done = (*opened)->write([&](store::Store& s) -> base::Result<void> {
        // Records get cids 1, 2 and so on in the order of `files`.
        qint64 cid = 1;
        for (const store::Value& file : files) {
            store::DynamicObject object(schema);
            object.setValue("cid", cid++);
            object.setValue("direction", "ne");
            object.setValue("file", file);
            object.setValue("preview", "old preview");
            // The block returns the first failing add, which makes the whole write fail.
            if (auto added = s.add("RealmPhoto", object); !added)
                return added;
        }
        return {};
    });
    ASSERT_TRUE(done.has_value());
}

class RealmDatabaseTest : public StoreFixture {};

TEST_F(RealmDatabaseTest, OlderFilesMigrateToFullAddresses)
{
    struct Case {
        const char* name;
        quint64 version;
        QList<store::Value> files;
        store::PropertyType fileType;
        QStringList expectedFiles;
        QStringList expectedPreviews;
    };
    // Versions 1 to 3 turn a bare name into full addresses under /_p/a/ and /_p/h/ and replace the
    // preview; for example, "x/y.jpg" becomes baseAddress + "/_p/a/x/y.jpg". An empty name still
    // gets the folder address. A version-4 file is read as stored, and a non-text file in version
    // 3 reads back empty with its preview untouched.
    const Case cases[] = {
        {"version 3", 3, {"x/y.jpg", ""}, store::PropertyType::String,
         {baseAddress + "/_p/a/x/y.jpg", baseAddress + "/_p/a/"},
         {baseAddress + "/_p/h/x/y.jpg", baseAddress + "/_p/h/"}},
        {"version 2", 2, {"a.jpg"}, store::PropertyType::String, {baseAddress + "/_p/a/a.jpg"}, {baseAddress + "/_p/h/a.jpg"}},
        {"version 1", 1, {"b.jpg"}, store::PropertyType::String, {baseAddress + "/_p/a/b.jpg"}, {baseAddress + "/_p/h/b.jpg"}},
        {"version 4 opens unchanged", 4, {"x/y.jpg"}, store::PropertyType::String, {"x/y.jpg"}, {"old preview"}},
        {"file that is not a text is left to the store", 3, {qint64(42)}, store::PropertyType::Int, {""}, {"old preview"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so each starts with no file.
        removeFiles();
        makeOldFile(c.version, c.files, c.fileType);

        RealmDatabase database;
        auto records = database.objects<RealmPhoto>();
        ASSERT_TRUE(records.has_value()) << records.error().localizedDescription().toStdString();
        QStringList files;
        QStringList previews;
        for (const RealmPhoto& r : *records) {
            files.append(r.file);
            previews.append(r.preview);
            // The direction stays "ne" in every case, so migration changes only the two addresses.
            EXPECT_EQ(r.direction, "ne");
        }
        EXPECT_EQ(files, c.expectedFiles);
        EXPECT_EQ(previews, c.expectedPreviews);
    }
}

// A name that an address keeps only once escaped (a blank, brackets, a bar) is stored by the
// migration as it came; the favourite still reads back with the addresses the photo models make
// from that name, like one stored now.
TEST_F(RealmDatabaseTest, MigratedRecordsReadBackLikePhotosStoredNow)
{
    const QStringList names{"x/y.jpg", "x/a b.jpg", "x/a[1]|b.jpg", "x/%D0%BC.jpg"};
    QList<store::Value> files;
    for (const QString& name : names)
        files.append(name);
    makeOldFile(3, files);

    auto provider = FavoritesProviderService::create(std::make_shared<RealmDatabase>());
    ASSERT_TRUE(testsupport::waitUntil([&] { return provider->list().size() == names.size(); }))
        << "listed " << provider->list().size() << " of " << names.size();
    const QList<Photo> listed = provider->list();
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The expected addresses come from the same functions the photo models use, with the
        // fixture's base address.
        const QUrl file = fullImageAddress(baseAddress, names[i]);
        const QUrl thumb = previewImageAddress(baseAddress, names[i]);
        ASSERT_TRUE(file.isValid());
        // The list follows the order of the file, so entry i has cid i + 1.
        EXPECT_EQ(listed[i].id, i + 1);
        EXPECT_EQ(listed[i].file.toString(QUrl::FullyEncoded), file.toString(QUrl::FullyEncoded));
        EXPECT_EQ(listed[i].thumb.toString(QUrl::FullyEncoded), thumb.toString(QUrl::FullyEncoded));
    }
}

TEST_F(RealmDatabaseTest, ReadsAddsAndCascadeDeletesDuplicates)
{
    RealmDatabase database;
    EXPECT_TRUE(database.objects<RealmPhoto>()->isEmpty());
    // Duplicates are stored as they are: cid 7 is present twice.
    ASSERT_TRUE(database.add(QList<RealmPhoto>{record(7), record(8), record(7)}).has_value());
    ASSERT_TRUE(database.add(record(9)).has_value());

    EXPECT_EQ(database.objects<RealmPhoto>()->size(), 4);
    EXPECT_TRUE(database.objects<RealmPhoto>(store::Predicate("cid = %d", {404}))->isEmpty());
    auto sevens = database.objects<RealmPhoto>(store::Predicate("cid = %d", {7}));
    ASSERT_EQ(sevens->size(), 2);

    // Deleting an empty list succeeds and leaves all four records.
    const QList<RealmPhoto> none;
    ASSERT_TRUE(database.cascadeDelete(none).has_value());
    EXPECT_EQ(database.objects<RealmPhoto>()->size(), 4);
    // The same record twice, or one already gone, is deleted once.
    ASSERT_TRUE(database.cascadeDelete(*sevens + *sevens).has_value());
    ASSERT_TRUE(database.cascadeDelete(*sevens).has_value());
    QList<qint64> left;
    const auto remaining = database.objects<RealmPhoto>();
    for (const RealmPhoto& r : *remaining)
        left.append(r.cid);
    EXPECT_EQ(left, QList<qint64>({8, 9}));

    // deleteObject removes a single record, leaving one of 8 and 9.
    ASSERT_TRUE(database.deleteObject(database.objects<RealmPhoto>()->first()).has_value());
    EXPECT_EQ(database.objects<RealmPhoto>()->size(), 1);
}

TEST_F(RealmDatabaseTest, ObservationReportsFirstAndAfterEachChange)
{
    RealmDatabase database;
    std::mutex mutex;
    QList<qsizetype> counts;
    // std::nullopt observes every RealmPhoto. The callback may run on another thread, so `counts`
    // is guarded by the mutex.
    auto token = database.observe<RealmPhoto>(std::nullopt, [&](const store::CollectionChange& change) {
        std::lock_guard lock(mutex);
        counts.append(change.count);
    });
    ASSERT_TRUE(token.has_value());
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return counts;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen().size() == 1; }));
    ASSERT_TRUE(database.add(record(1)).has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen().size() == 2; }));
    ASSERT_TRUE(database.cascadeDelete(*database.objects<RealmPhoto>()).has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen().size() == 3; }));
    // Each report carries the collection size: 0 at first, 1 after the add, and 0 after everything
    // is deleted.
    EXPECT_EQ(seen(), QList<qsizetype>({0, 1, 0}));
}

TEST_F(RealmDatabaseTest, DamagedFileFailsEveryOperationAndIsKept)
{
    QDir().mkpath(QFileInfo(databasePath()).path());
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is filled with plain text, so it does not open as a database.
    file.write(QByteArray("favourites? no, a shopping list\n").repeated(100));
    file.close();

    RealmDatabase database;
    const auto sevens = std::make_optional(QList<RealmPhoto>{record(7)});
    // Each outcome is turned into a Result<void> so all four are checked alike. observe's failure
    // is replaced by a generic store-domain error, so for observe only the failure itself is
    // checked.
    const base::Result<void> results[] = {
        database.objects<RealmPhoto>().has_value() ? base::Result<void>() : base::failure(database.objects<RealmPhoto>().error()),
        database.add(record(1)),
        database.cascadeDelete(*sevens),
        database.observe<RealmPhoto>(std::nullopt, [](const store::CollectionChange&) {}).has_value()
            ? base::Result<void>()
            : base::failure(base::Error(store::errorDomain(), 0, {})),
    };
    for (const auto& result : results) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().domain(), store::errorDomain());
    }
    // The damaged file must still be there with its contents, not deleted or replaced.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("favourites? no"));
}

TEST(CoreRegistry, OffersTheStoreFavouritesAndSaving)
{
    const auto& registry = YestermapCore::container();
    EXPECT_TRUE(registry.lookup<Database>().has_value());
    EXPECT_TRUE(registry.lookup<FavoritesProviderLayer>().has_value());
    EXPECT_TRUE(registry.lookup<LibraryProcessorLayer>().has_value());
}

} // namespace
