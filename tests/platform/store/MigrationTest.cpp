/*
 * Tests opening a store whose file holds an older schema version. The fixture writes two dogs in
 * the version 1 shape into a temporary directory, and each test reopens that same file. A
 * migration block is expected to run once and see each object in both shapes, with its changes
 * stored. A failing migration must leave the file usable at version 1. Mismatched versions, shapes
 * or names must fail with specific error codes.
 */
#include "TestTypes.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace store;

namespace {

// Version 1 of the Dog type: "age" as a text, a "legacy" number, no "weight".
ObjectSchema oldDogSchema()
{
    // The property order here is the order of the values given to DynamicObject in SetUp: age,
    // name, legacy.
    return ObjectSchema{"Dog", {{"age", PropertyType::String}, {"name", PropertyType::String}, {"legacy", PropertyType::Int}}};
}

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Uses the same file path as petsConfiguration, so the tests reopen this file, but with
        // only the old Dog shape at version 1.
        Configuration v1;
        v1.filePath = petsConfiguration(dir.path()).filePath;
        v1.schemaVersion = 1;
        v1.objectTypes = {oldDogSchema()};
        auto store = Store::open(v1);
        ASSERT_TRUE(store.has_value());
        auto schema = std::make_shared<const ObjectSchema>(oldDogSchema());
        auto done = (*store)->write([&](Store& s) -> base::Result<void> {
            // "Rex" has a numeric age text and "Bo" a non-numeric one, so the migration meets both
            // cases. Both get legacy 99.
            for (auto [age, name] : {std::pair{"3", "Rex"}, std::pair{"x", "Bo"}}) {
                DynamicObject dog(schema, {QString(age), QString(name), qint64(99)});
                // The first failed add ends the write with its error.
                if (auto added = s.add("Dog", dog); !added)
                    return added;
            }
            return {};
        });
        ASSERT_TRUE(done.has_value());
    }

    // Removed with its contents when the fixture is destroyed, so each test starts from a fresh
    // version 1 file.
    QTemporaryDir dir;
};

TEST_F(MigrationTest, BlockSeesOldAndNewShapesAndItsChangesAreStored)
{
    Configuration v2 = petsConfiguration(dir.path(), 2);
    int calls = 0;
    QStringList seenOldNames;
    v2.migrationBlock = [&](Migration& migration, quint64 oldVersion) {
        ++calls;
        EXPECT_EQ(oldVersion, 1u);
        // Called once per stored Dog, with its old shape readable and its new shape writable.
        migration.enumerateObjects("Dog", [&](const DynamicObject* oldDog, DynamicObject* newDog) {
            ASSERT_TRUE(oldDog && newDog);
            seenOldNames.append(*oldDog->value("name").text());
            EXPECT_EQ(oldDog->value("legacy"), Value(99));
            EXPECT_EQ(newDog->value("legacy"), Value());  // gone from the new shape
            EXPECT_EQ(newDog->value("name"), oldDog->value("name"));  // same name and type: kept
            EXPECT_EQ(newDog->value("age"), Value(0));                // type changed: default
            // "3" becomes 3. "x" gives 0 from toLongLong, which fails the > 0 check, so Bo keeps
            // the default 0 checked below.
            if (auto age = oldDog->value("age").text(); age && age->toLongLong() > 0)
                newDog->setValue("age", age->toLongLong());
        });
    };
    auto store = Store::open(v2);
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenOldNames, QStringList({"Rex", "Bo"}));

    auto dogs = (*store)->objects<Dog>();
    ASSERT_TRUE(dogs.has_value());
    ASSERT_EQ(dogs->size(), 2);
    EXPECT_EQ((*dogs)[0].name, "Rex");
    EXPECT_EQ((*dogs)[0].age, 3);
    EXPECT_EQ((*dogs)[1].age, 0);
    // weight exists only in the new shape, so migrated objects get its default.
    EXPECT_EQ((*dogs)[1].weight, 0.0);
    EXPECT_EQ((*store)->schema("Dog")->properties, Dog::objectType().schema().properties);

    // Opened again at the same version: no second migration.
    auto again = Store::open(v2);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(calls, 1);
}

TEST_F(MigrationTest, FailingMigrationLeavesTheOldFile)
{
    Configuration v2 = petsConfiguration(dir.path(), 2);
    // An exception from the block makes the open fail.
    v2.migrationBlock = [](Migration&, quint64) { throw std::runtime_error("boom"); };
    EXPECT_FALSE(Store::open(v2).has_value());

    // Reopening in the old shape at version 1 with no block only succeeds if the failed migration
    // stored nothing. The test also checks that legacy still holds 99.
    Configuration v1 = v2;
    v1.schemaVersion = 1;
    v1.migrationBlock = nullptr;
    v1.objectTypes = {oldDogSchema()};
    auto store = Store::open(v1);
    ASSERT_TRUE(store.has_value());
    auto dogs = (*store)->dynamicObjects("Dog");
    ASSERT_EQ(dogs->size(), 2);
    EXPECT_EQ(dogs->first().value("legacy"), Value(99));
}

TEST_F(MigrationTest, VersionsAndShapesThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        quint64 version;
        QList<ObjectSchema> types;
        ErrorCode expected;
    };
    // Version 0 is below the stored 1, so the file counts as newer. At the stored version, a
    // different shape is a mismatch, since no migration runs. Names containing quotes or
    // semicolons are refused as invalid.
    const Case cases[] = {
        {"same version, different shape", 1, {Dog::objectType().schema()}, ErrorCode::schemaMismatch},
        {"file is newer", 0, {oldDogSchema()}, ErrorCode::newerFile},
        {"name that cannot be stored", 2, {ObjectSchema{"Dog; DROP", {}}}, ErrorCode::invalidSchema},
        {"property name that cannot be stored", 2, {ObjectSchema{"Dog", {{"a\"b", PropertyType::Int}}}}, ErrorCode::invalidSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configuration configuration = petsConfiguration(dir.path(), c.version);
        configuration.objectTypes = c.types;
        auto store = Store::open(configuration);
        ASSERT_FALSE(store.has_value());
        EXPECT_EQ(store.error().code(), int(c.expected));
    }
}

} // namespace
