/*
 * Tests the store's everyday behaviour: reading back what was written, filtering with bound
 * predicate arguments, removing objects, rolling back failed or cancelled transactions, reporting
 * misuse as errors, untyped access by type name, the default configuration, and the permissions of
 * its files. The fixture opens pets.db in a temporary folder of its own for each test, and handles
 * opened on that folder share the file. Writes either go through write() with a closure, or
 * through beginWrite, add or remove, then commitWrite or cancelWrite.
 */
#include "TestSupport.h"
#include "TestTypes.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace store;

namespace {

// Turns a Result of any type into a Result<void> with the same error, so results of different
// types can sit in one case table.
template <class T>
base::Result<void> status(const base::Result<T>& result)
{
    if (result)
        return {};
    return base::failure(result.error());
}

class StoreTest : public ::testing::Test {
protected:
    // Reports a failed open with EXPECT, since gtest's ASSERT macros work only in functions
    // returning void, and returns nullptr in that case.
    std::unique_ptr<Store> openStore()
    {
        auto opened = Store::open(petsConfiguration(dir.path()));
        EXPECT_TRUE(opened.has_value()) << (opened ? QString() : opened.error().localizedDescription()).toStdString();
        return opened ? std::move(*opened) : nullptr;
    }

    void addDogs(Store& store, const QList<Dog>& dogs)
    {
        // All dogs go in one transaction, in list order; the first failed add ends the closure
        // with its error.
        auto done = store.write([&](Store& s) -> base::Result<void> {
            for (const Dog& dog : dogs) {
                if (auto added = s.add(dog); !added)
                    return added;
            }
            return {};
        });
        ASSERT_TRUE(done.has_value());
    }

    static QStringList names(const QList<Dog>& dogs)
    {
        QStringList list;
        for (const Dog& d : dogs)
            list.append(d.name);
        return list;
    }

    QTemporaryDir dir;
};

TEST_F(StoreTest, ReadsBackWhatWasAddedInInsertionOrderWithDuplicates)
{
    auto store = openStore();
    // The two Rex records are equal in every field, to show that duplicates are stored as separate
    // objects.
    addDogs(*store, {makeDog(3, "Rex", 12.25), makeDog(1, "Émile \"O'Neil\" 🐶"), makeDog(3, "Rex", 12.25)});

    auto dogs = store->objects<Dog>();
    ASSERT_TRUE(dogs.has_value());
    ASSERT_EQ(dogs->size(), 3);
    EXPECT_EQ(names(*dogs), QStringList({"Rex", "Émile \"O'Neil\" 🐶", "Rex"}));
    EXPECT_EQ((*dogs)[0].weight, 12.25);
    EXPECT_EQ((*dogs)[1].age, 1);
    // Objects read from the store are managed and carry keys; the two duplicates get different
    // keys.
    EXPECT_TRUE((*dogs)[0].isManaged());
    EXPECT_NE((*dogs)[0].objectKey(), (*dogs)[2].objectKey());

    // Another handle on the same file sees the same objects.
    auto other = openStore();
    // A second handle opens the same pets.db.
    EXPECT_EQ(other->objects<Dog>()->size(), 3);
}

// Short texts that recur in a read are decoded once and shared; every row must still read back
// its own text, among many short ones, around the length limit and beside longer ones.
TEST_F(StoreTest, ShortTextsReadBackExactlyWhenTheyRecur)
{
    // Forty digit strings, then 20 short texts: empty ones, repeats, one- and two-byte characters,
    // digit strings of 7, 8 and 9 characters, emoji, a trailing newline, and a three-character
    // text with a NUL inside followed by "a", which equals its first character.
    QStringList written;
    for (int i = 0; i < 40; ++i)
        written.append(QString::number(i));
    written += {"", "n", "ne", "nw", "n", "", "é", "e", "ü", "é", "12345678", "123456789", "1234567", "12345678", "🐶", "🐶🐶",
                "ne\n", "ne", QString::fromUtf8("a\0b", 3), "a"};
    // Doubling to 120 texts makes each one recur, so the second half reads back through texts
    // already decoded.
    written += written;
    QList<Dog> dogs;
    for (const QString& name : written)
        dogs.append(makeDog(dogs.size(), name));
    auto store = openStore();
    addDogs(*store, dogs);

    auto read = store->objects<Dog>();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(names(*read), written);
}

TEST_F(StoreTest, FiltersWithBoundArguments)
{
    auto store = openStore();
    // 9'007'199'254'740'993 is 2^53 + 1, which a double rounds to 2^53; only an exact 64-bit
    // comparison matches "Big" alone.
    addDogs(*store, {makeDog(3, "Rex"), makeDog(5, "Bo"), makeDog(3, "Ada"), makeDog(9'007'199'254'740'993, "Big")});

    struct Case {
        const char* name;
        Predicate predicate;
        QStringList expected;
    };
    // Expected names follow insertion order. The cases cover = and ==, && as AND, literal and
    // bound values, and the injection text bound as one value, which must match no name and leave
    // the table whole.
    const Case cases[] = {
        {"equal int", Predicate("age = %d", {3}), {"Rex", "Ada"}},
        {"64-bit id matches exactly", Predicate("age == %lld", {qint64(9'007'199'254'740'993)}), {"Big"}},
        {"no match is an empty list", Predicate("age = %d", {42}), {}},
        {"text argument", Predicate("name = %@", {"Bo"}), {"Bo"}},
        {"injection attempt stays a value", Predicate("name = %@", {"x' OR 1=1; DROP TABLE Dog; --"}), {}},
        {"and/or/not with parentheses", Predicate("(age = 3 AND NOT name = 'Rex') OR name == \"Bo\""), {"Bo", "Ada"}},
        {"comparison", Predicate("age >= %d && age < %d", {4, 10}), {"Bo"}},
        {"true predicate", Predicate("TRUEPREDICATE"), {"Rex", "Bo", "Ada", "Big"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dogs = store->objects<Dog>(c.predicate);
        ASSERT_TRUE(dogs.has_value());
        EXPECT_EQ(names(*dogs), c.expected);
    }
    // All four dogs remain, so no case changed the table.
    EXPECT_EQ(store->objects<Dog>()->size(), 4);
}

TEST_F(StoreTest, RemovesExactlyTheReadObjects)
{
    auto store = openStore();
    addDogs(*store, {makeDog(3, "Rex"), makeDog(5, "Bo"), makeDog(3, "Rex")});
    // Reads the two Rexes first; the removals below use these read copies.
    auto rexes = store->objects<Dog>(Predicate("age = %d", {3}));
    ASSERT_EQ(rexes->size(), 2);

    auto done = store->write([&](Store& s) -> base::Result<void> {
        for (const Dog& d : *rexes) {
            if (auto removed = s.remove(d); !removed)
                return removed;
        }
        return {};
    });
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(names(*store->objects<Dog>()), QStringList({"Bo"}));
    // The read copy outlives its stored object and now reports as invalid.
    EXPECT_FALSE(*store->isValid((*rexes)[0]));

    // Removing it again, or an object never stored, is refused.
    ASSERT_TRUE(store->beginWrite().has_value());
    EXPECT_EQ(store->remove((*rexes)[0]).error().code(), int(ErrorCode::invalidObject));
    // A dog made in memory has never been stored, so it is refused like a removed one.
    EXPECT_EQ(store->remove(makeDog(5, "Bo")).error().code(), int(ErrorCode::invalidObject));
    // Ends the open transaction without saving.
    store->cancelWrite();
}

TEST_F(StoreTest, ObjectsOfAnotherFileAreNotTouched)
{
    auto store = openStore();
    addDogs(*store, {makeDog(1, "Here")});
    QTemporaryDir otherDir;
    auto other = Store::open(petsConfiguration(otherDir.path()));
    ASSERT_TRUE(other.has_value());
    auto done = (*other)->write([](Store& s) { return s.add(makeDog(2, "There")); });
    ASSERT_TRUE(done.has_value());

    // Read from the other file, so it is managed but belongs to another store.
    const Dog foreign = (*other)->objects<Dog>()->first();
    ASSERT_TRUE(store->beginWrite().has_value());
    EXPECT_EQ(store->remove(foreign).error().code(), int(ErrorCode::invalidObject));
    store->cancelWrite();
    // The refused remove left this file's single dog in place.
    EXPECT_EQ(store->objects<Dog>()->size(), 1);
}

TEST_F(StoreTest, FailedOrCancelledTransactionsLeaveNothingBehind)
{
    auto store = openStore();
    addDogs(*store, {makeDog(1, "Kept")});

    // The closure adds a dog and then returns an error; write must discard the add.
    auto failed = store->write([](Store& s) -> base::Result<void> {
        if (auto added = s.add(makeDog(2, "Lost")); !added)
            return added;
        return base::failure(base::Error("test", 1, "stop"));
    });
    EXPECT_FALSE(failed.has_value());

    ASSERT_TRUE(store->beginWrite().has_value());
    ASSERT_TRUE(store->add(makeDog(3, "Cancelled")).has_value());
    store->cancelWrite();

    {
        // A second handle on the same file, destroyed with its transaction open; its add must not
        // be committed.
        auto dropped = openStore();
        ASSERT_TRUE(dropped->beginWrite().has_value());
        ASSERT_TRUE(dropped->add(makeDog(4, "Never committed")).has_value());
    }  // destroyed inside the transaction

    // Only the dog of the first, committed transaction survives all three ways of abandoning a
    // transaction.
    EXPECT_EQ(names(*store->objects<Dog>()), QStringList({"Kept"}));
}

TEST_F(StoreTest, MisuseIsAnErrorNotACrash)
{
    auto store = openStore();
    struct Case {
        const char* name;
        base::Result<void> result;
        ErrorCode expected;
    };
    // Each result is computed while the table is built, in listed order and before the beginWrite
    // below, so no transaction is open for any of them. "Missing argument" is %d with no value,
    // "extra argument" is a value with no placeholder, and "text for %d" binds text where a number
    // is expected.
    Case cases[] = {
        {"add outside a transaction", store->add(makeDog(1, "x")), ErrorCode::notInWriteTransaction},
        {"commit without begin", store->commitWrite(), ErrorCode::notInWriteTransaction},
        {"unknown property in a filter", status(store->objects<Dog>(Predicate("colour = %@", {"red"}))),
         ErrorCode::invalidPredicate},
        {"missing argument", status(store->objects<Dog>(Predicate("age = %d"))), ErrorCode::invalidPredicate},
        {"extra argument", status(store->objects<Dog>(Predicate("age = 1", {2}))), ErrorCode::invalidPredicate},
        {"text for %d", status(store->objects<Dog>(Predicate("age = %d", {"1"}))), ErrorCode::invalidPredicate},
        {"dangling operator", status(store->objects<Dog>(Predicate("age = "))), ErrorCode::invalidPredicate},
        {"unknown type", status(store->dynamicObjects("Horse")), ErrorCode::unknownType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.has_value());
        EXPECT_EQ(c.result.error().domain(), errorDomain());
        EXPECT_EQ(c.result.error().code(), int(c.expected));
        // Every error must carry a non-empty description for the user.
        EXPECT_FALSE(c.result.error().localizedDescription().isEmpty());
    }
    ASSERT_TRUE(store->beginWrite().has_value());
    // A second beginWrite on the same handle while one is already open.
    EXPECT_EQ(store->beginWrite().error().code(), int(ErrorCode::alreadyInWriteTransaction));
    store->cancelWrite();
}

TEST_F(StoreTest, DynamicObjectsReadAndWriteByName)
{
    auto store = openStore();
    // The untyped object takes Dog's schema, so setValue checks names and types against its
    // properties.
    DynamicObject dog(std::make_shared<const ObjectSchema>(Dog::objectType().schema()));
    EXPECT_TRUE(dog.setValue("name", "Dyn"));
    EXPECT_TRUE(dog.setValue("age", "7"));  // converted to the property's type
    // Not a Dog property, so setValue refuses it.
    EXPECT_FALSE(dog.setValue("colour", "red"));
    // Added by type name rather than through the Dog type.
    ASSERT_TRUE(store->write([&](Store& s) { return s.add("Dog", dog); }).has_value());

    auto typed = store->objects<Dog>();
    ASSERT_EQ(typed->size(), 1);
    EXPECT_EQ(typed->first().age, 7);
    // weight was never set, so it reads back as 0.0.
    EXPECT_EQ(typed->first().weight, 0.0);
    auto dynamic = store->dynamicObjects("Dog", Predicate("name = %@", {"Dyn"}));
    ASSERT_EQ(dynamic->size(), 1);
    // The untyped read returns age as the integer 7, not the text "7".
    EXPECT_EQ(dynamic->first().value("age"), Value(7));
}

TEST(StoreConfiguration, DefaultIsDefaultRealmInTheDataFolderUntilOneIsInstalled)
{
    // The default file name, used until another configuration is installed.
    EXPECT_TRUE(Configuration::defaultConfiguration().filePath.endsWith("/default.realm"));
    Configuration installed;
    installed.filePath = "/somewhere/else.db";
    installed.schemaVersion = 4;
    Configuration::setDefaultConfiguration(installed);
    EXPECT_EQ(Configuration::defaultConfiguration().filePath, "/somewhere/else.db");
    EXPECT_EQ(Configuration::defaultConfiguration().schemaVersion, 4u);
    // Reinstalls a configuration with the default file path and schema version 0, so later tests
    // in the same process see the default again.
    Configuration::setDefaultConfiguration(Configuration{Configuration::defaultFilePath(), 0, {}, {}});
}

} // namespace

// The favourites live in a store: whatever the umask, its file and side files are the owner's
// alone, in a folder only the owner may open; a file and folder made open by an earlier version
// are closed once a store opens them.
TEST(StorePrivacy, TheFileItsSideFilesAndItsFolderAreTheOwnersAlone)
{
    // Held for the whole test; the store must set its own permissions rather than rely on the
    // umask.
    testsupport::UsualUmask usual;
    QTemporaryDir dir;
    // Neither data nor data/app exists yet, so the store must create both folders.
    const Configuration fresh = petsConfiguration(dir.filePath(QStringLiteral("data/app")));
    {
        auto store = Store::open(fresh);
        ASSERT_TRUE(store.has_value());
        ASSERT_TRUE((*store)->write([](Store& s) { return s.add(makeDog(1, "Rex")); }).has_value());
        // Checked after a committed write while the handle is still open: the file and its -wal
        // and -shm side files must all be 0600.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            EXPECT_EQ(testsupport::permissionsOf(fresh.filePath + suffix), 0600) << suffix.toStdString();
        EXPECT_EQ(testsupport::permissionsOf(dir.filePath(QStringLiteral("data"))), 0700);
        EXPECT_EQ(testsupport::permissionsOf(dir.filePath(QStringLiteral("data/app"))), 0700);
    }

    const QString folder = dir.filePath(QStringLiteral("data/app"));
    // Opens the folder and the file to group and others, as files left by an earlier version would
    // be.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(fresh.filePath).constData(), 0644), 0);
    {
        auto store = Store::open(fresh);
        ASSERT_TRUE(store.has_value());
        // A plain open must restrict both again.
        EXPECT_EQ(testsupport::permissionsOf(fresh.filePath), 0600);
        EXPECT_EQ(testsupport::permissionsOf(folder), 0700);
    }
}
