/*
 * Checks that the store fails with its own error domain instead of crashing or losing data when
 * its file is damaged or foreign, when its folder cannot hold a file, when the disk fills during a
 * write, or when the writing process is killed. Each case builds the bad condition with plain file
 * or process tools, opens the file through Store::open, and checks both the error code and what
 * remains on disk afterwards. The crash test runs this same test binary again as a child, filtered
 * to the writer test that an environment variable switches on.
 */
#include "TestSupport.h"
#include "TestTypes.h"

#include "store/Store.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace store;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE here returns only from this helper; the caller keeps running after a failed open.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A store file with enough dogs to span many pages; every handle closed afterwards.
void fillStore(const Configuration& configuration, int count)
{
    auto store = Store::open(configuration);
    ASSERT_TRUE(store.has_value());
    // All dogs go in one transaction, and the first add that fails is returned as the closure's
    // result. Each name is "dog i " written eight times, e.g. 48 characters for dog 7; the
    // damaged-page case asserts that 400 of them fill more than six 4096-byte pages.
    auto done = (*store)->write([&](Store& s) -> base::Result<void> {
        for (int i = 0; i < count; ++i) {
            if (auto added = s.add(makeDog(i, QString("dog %1 ").arg(i).repeated(8))); !added)
                return added;
        }
        return {};
    });
    ASSERT_TRUE(done.has_value());
}

TEST(StoreReliability, DamagedOrForeignFilesFailEveryOperationAndStayUntouched)
{
    // Each case makes the file at the given path and names the error that every open of it must
    // give.
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"text file", [](const QString& path) { writeFile(path, QByteArray("these are my notes, not a database\n").repeated(200)); },
         ErrorCode::damagedFile},
        {"damaged data page",
         [](const QString& path) {
             // Builds a valid store of 400 dogs, then overwrites its fifth 4096-byte page (bytes
             // 16384 to 20479) with one repeated byte. The size check makes sure that page lies
             // inside the file with more pages after it.
             fillStore(petsConfiguration(QFileInfo(path).path()), 400);
             QByteArray bytes = contents(path);
             ASSERT_GT(bytes.size(), 6 * 4096);
             bytes.replace(4 * 4096, 4096, QByteArray(4096, '\x5a'));
             writeFile(path, bytes);
         },
         ErrorCode::damagedFile},
        {"truncated header", [](const QString& path) {
             // Fifty dogs make a valid store whose first 16 bytes are then replaced with 'X',
             // leaving the file's length unchanged.
             fillStore(petsConfiguration(QFileInfo(path).path()), 50);
             QByteArray bytes = contents(path);
             bytes.replace(0, 16, QByteArray(16, 'X'));
             writeFile(path, bytes);
         },
         ErrorCode::damagedFile},
        {"database of another program",
         [](const QString& path) {
             {
                 // A real database made through Qt's SQLite driver under its own connection name.
                 // The inner block ends the QSqlDatabase copy before removeDatabase, which Qt
                 // needs in order to release the connection. This case expects notAStoreFile
                 // rather than damagedFile.
                 QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                 db.setDatabaseName(path);
                 ASSERT_TRUE(db.open());
                 QSqlQuery query(db);
                 ASSERT_TRUE(query.exec("CREATE TABLE notes (text TEXT)"));
                 ASSERT_TRUE(query.exec("INSERT INTO notes VALUES ('keep me')"));
                 db.close();
             }
             QSqlDatabase::removeDatabase("foreign");
         },
         ErrorCode::notAStoreFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const Configuration configuration = petsConfiguration(dir.path());
        // The file is made before the store ever sees it; before holds its exact bytes for the
        // comparison at the end.
        c.make(configuration.filePath);
        const QByteArray before = contents(configuration.filePath);
        ASSERT_FALSE(before.isEmpty());

        // Opening twice shows that a failed open leaves nothing behind, such as a changed or
        // half-created file, that would turn the second attempt into a success or a different
        // error.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto store = Store::open(configuration);
            ASSERT_FALSE(store.has_value());
            EXPECT_EQ(store.error().domain(), errorDomain());
            EXPECT_EQ(store.error().code(), int(c.expected));
        }
        // Both the file's existence and its bytes must be unchanged: the store may neither delete
        // nor rewrite a file it refused.
        EXPECT_TRUE(QFile::exists(configuration.filePath));
        EXPECT_EQ(contents(configuration.filePath), before);
    }
}

TEST(StoreReliability, FoldersThatCannotHoldTheFileGiveTheStoreError)
{
    QTemporaryDir dir;
    // A regular file stands where the store would need a folder, so "plain-file/sub" can never be
    // created.
    writeFile(dir.filePath("plain-file"), "x");
    Configuration underAFile = petsConfiguration(dir.filePath("plain-file/sub"));
    auto store = Store::open(underAFile);
    ASSERT_FALSE(store.has_value());
    EXPECT_EQ(store.error().domain(), errorDomain());

    // The store file path is the temporary folder itself, an existing directory.
    Configuration isAFolder = petsConfiguration(dir.path());
    isAFolder.filePath = dir.path();
    EXPECT_FALSE(Store::open(isAFolder).has_value());

    // Root passes permission checks, so the folder below would not stop it from creating the file.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the super-user";
    QDir().mkpath(dir.filePath("locked"));
    // The owner may list and enter the folder but not write to it, so pets.db cannot be created
    // inside.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto locked = Store::open(petsConfiguration(dir.filePath("locked")));
    ASSERT_FALSE(locked.has_value());
    EXPECT_EQ(locked.error().domain(), errorDomain());
}

// The file-size limit makes the operating system refuse to grow any file, as a full disk does.
// The signal that would end the process instead is ignored by the program's main, as in the app.
TEST(StoreReliability, WriteThatRunsOutOfSpaceFailsAndLeavesTheCommittedData)
{
    QTemporaryDir dir;
    const Configuration configuration = petsConfiguration(dir.path());
    fillStore(configuration, 20);
    auto store = Store::open(configuration);
    ASSERT_TRUE(store.has_value());

    // Without SIG_IGN, the signal sent when the limit is crossed would end the test process
    // instead of making the write fail.
    struct sigaction fileSizeSignal{};
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &fileSizeSignal), 0);
    ASSERT_EQ(fileSizeSignal.sa_handler, SIG_IGN) << "the test main ignores SIGXFSZ";
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit limited = original;
    // Caps every file this process grows at 512 KiB (524288 bytes). The 20 dogs already committed
    // fit under the cap; the 400 new names of 4000 characters each, about 1.6 million characters,
    // go far past it.
    limited.rlim_cur = 512 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto failed = (*store)->write([](Store& s) -> base::Result<void> {
        for (int i = 0; i < 400; ++i) {
            if (auto added = s.add(makeDog(1000 + i, QString(4000, QChar('a' + i % 26)))); !added)
                return added;
        }
        return {};
    });
    // Restored before the assertions below, because a failing ASSERT returns from the test and
    // would otherwise leave the cap on for the tests after it.
    setrlimit(RLIMIT_FSIZE, &original);

    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().domain(), errorDomain());
    // What the signal's header promises: a full disk, not an I/O error.
    EXPECT_EQ(failed.error().code(), int(ErrorCode::diskFull)) << failed.error().localizedDescription().toStdString();

    // Drops the handle that saw the failure, so the count below comes from a fresh open of the
    // file.
    store->reset();
    auto reopened = Store::open(configuration);
    ASSERT_TRUE(reopened.has_value());
    // Only the 20 dogs from fillStore; none of the failed transaction's dogs may appear.
    EXPECT_EQ((*reopened)->objects<Dog>()->size(), 20);
    EXPECT_TRUE((*reopened)->write([](Store& s) { return s.add(makeDog(1, "after")); }).has_value());
}

// Run as a child by the test below: commits batches of 50 dogs until killed, telling the
// parent after each commit.
TEST(StoreCrashChild, Writer)
{
    // Path of the store file, set only by the parent test; in a normal run the variable is absent
    // and this test skips.
    const QString path = qEnvironmentVariable("YM_STORE_CRASH_CHILD");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child of KilledWriterLosesNothingCommitted";
    Configuration configuration = petsConfiguration(QFileInfo(path).path());
    auto store = Store::open(configuration);
    ASSERT_TRUE(store.has_value());
    // Ages run 0, 1, 2, … across batches, e.g. batch 3 holds ages 150 to 199, which lets the
    // parent check the order and find any gap.
    for (int batch = 0; batch < 100000; ++batch) {
        auto done = (*store)->write([&](Store& s) -> base::Result<void> {
            for (int i = 0; i < 50; ++i) {
                if (auto added = s.add(makeDog(batch * 50 + i, QString("dog %1").arg(batch * 50 + i))); !added)
                    return added;
            }
            return {};
        });
        ASSERT_TRUE(done.has_value());
        // Printed only after write returns success, so every count the parent reads is of dogs
        // already committed; fflush pushes it through the pipe at once.
        printf("committed %d\n", (batch + 1) * 50);
        fflush(stdout);
    }
}

TEST(StoreReliability, KilledWriterLosesNothingCommitted)
{
    QTemporaryDir dir;
    const Configuration configuration = petsConfiguration(dir.path());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("YM_STORE_CRASH_CHILD", configuration.filePath);
    child.setProcessEnvironment(environment);
    // Runs this same test binary, filtered to the child test, with the environment variable naming
    // the store file.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StoreCrashChild.Writer"});
    ASSERT_TRUE(child.waitForStarted());

    int committed = 0;
    QByteArray pending;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Output may arrive split mid-line; pending keeps the unfinished tail until its
            // newline comes. For example, "committed 1050" gives mid(10) = "1050", so committed
            // becomes 1050.
            pending += child.readAllStandardOutput();
            qsizetype newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(newline);
                pending.remove(0, newline + 1);
                if (line.startsWith("committed "))
                    committed = line.mid(10).toInt();
            }
            // Stops once 1000 dogs (20 committed batches) are reported; waitUntil fails after 60
            // seconds.
            return committed >= 1000;
        },
        std::chrono::seconds(60)));
    child.kill();  // SIGKILL, most likely in the middle of a transaction
    ASSERT_TRUE(child.waitForFinished());
    // CrashExit confirms the child was killed rather than finishing or failing on its own.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto store = Store::open(configuration);
    ASSERT_TRUE(store.has_value());
    auto dogs = (*store)->objects<Dog>();
    ASSERT_TRUE(dogs.has_value());
    // At least every count the child reported; it may have committed more batches after the last
    // line was read.
    ASSERT_GE(dogs->size(), committed);
    // Every transaction holds 50 dogs, so a count that is not a multiple of 50 means part of one
    // was kept.
    EXPECT_EQ(dogs->size() % 50, 0) << "a transaction was stored in part";
    // Each age equal to its position proves the batches are complete, in order and without gaps.
    for (qsizetype i = 0; i < dogs->size(); ++i) {
        if ((*dogs)[i].age != i)
            FAIL() << "record " << i << " holds " << (*dogs)[i].age;
    }
    // The file must still accept a write after the crash.
    EXPECT_TRUE((*store)->write([](Store& s) { return s.add(makeDog(-1, "after the crash")); }).has_value());
}

} // namespace
