/*
 * Checks that makePrivateFolder creates every missing folder of a nested path as 0700, and that it
 * and keepPrivate remove group and other access from existing entries. The table shows the owner's
 * own bits are kept as they are and never added to. A missing file counts as success, while a
 * folder below a regular file fails.
 */
#include "base/PrivateFiles.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::permissionsOf;

TEST(PrivateFiles, FoldersAreMadeForTheOwnerAloneAndAccessIsOnlyEverTakenAway)
{
    testsupport::UsualUmask usual;
    QTemporaryDir dir;
    const QString nested = dir.filePath(QStringLiteral("a/b/c"));
    ASSERT_TRUE(base::makePrivateFolder(nested));
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(permissionsOf(dir.filePath(QLatin1String(folder))), 0700) << folder;

    struct Row {
        const char* name;
        bool folder;
        int before;
        int after;
    };
    // For example 0770 becomes 0700 and 0444 becomes 0400. A 0500 folder stays 0500 because owner
    // write is never added.
    const Row rows[] = {
        {"an open folder", true, 0755, 0700},
        {"a folder open to its group", true, 0770, 0700},
        {"a folder the owner may not write", true, 0500, 0500},
        {"a file anyone may read", false, 0644, 0600},
        {"a read-only file", false, 0444, 0400},
        {"a private file", false, 0600, 0600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        if (row.folder) {
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode_t(row.before)), 0);
        EXPECT_TRUE(row.folder ? base::makePrivateFolder(path) : base::keepPrivate(path));
        EXPECT_EQ(permissionsOf(path), row.after);
        // Resets the mode after each row; the result of this call is not checked.
        chmod(QFile::encodeName(path).constData(), 0700);
    }
    // keepPrivate succeeds for a path where nothing exists.
    EXPECT_TRUE(base::keepPrivate(dir.filePath(QStringLiteral("nothing here"))));
    // A folder cannot be made below a regular file, so this call fails.
    EXPECT_FALSE(base::makePrivateFolder(dir.filePath(QStringLiteral("a private file/below a file"))));
}
