/*
 * Shared base for the favourites tests. It removes the database file and its -wal and -shm
 * companions before and after each test, and makes readable RealmPhoto records whose addresses sit
 * under baseAddress.
 */
#pragma once

#include "core/RealmDatabase.h"
#include "core/RealmPhoto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Points the app's data folder at the test folder of QStandardPaths and starts every test with
// no database file, with the archive at a known address.
class StoreFixture : public ::testing::Test {
protected:
    static inline const QString baseAddress = QStringLiteral("https://archive.example");

    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        // The archive address goes in through the environment, so migrated and built addresses use
        // baseAddress.
        qputenv("YESTERMAP_ARCHIVE_URL", baseAddress.toUtf8());
        removeFiles();
    }
    void TearDown() override { removeFiles(); }

    static QString databasePath() { return core::RealmDatabase::defaultConfiguration().filePath; }

    static void removeFiles()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(databasePath() + QLatin1String(suffix));
    }

    // The defaults give a record the builder reads: direction "n" and full addresses. For example,
    // cid 7 gives baseAddress + "/_p/a/x/7.jpg" and baseAddress + "/_p/h/x/7.jpg".
    static core::RealmPhoto record(qint64 cid, const QString& title = QStringLiteral("A street"), const QString& direction = QStringLiteral("n"))
    {
        core::RealmPhoto r;
        r.cid = cid;
        r.direction = direction;
        r.file = baseAddress + QStringLiteral("/_p/a/x/%1.jpg").arg(cid);
        r.preview = baseAddress + QStringLiteral("/_p/h/x/%1.jpg").arg(cid);
        r.lat = 59.9;
        r.lng = 30.3;
        r.title = title;
        r.year1 = 1900;
        r.year2 = 1910;
        return r;
    }
};
