// The map's disk cache keeps no key or token of ours and nothing others may read.
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "map/TileCacheKey.h"
#include "map/TileDiskCache.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

constexpr char kSecret[] = "S3cr3tK3y42";

// Sets the process's umask for the test's lifetime.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

mode_t modeOf(const QString& path)
{
    struct stat info{};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Every folder under `root` (itself too) is 0700 and every file 0600, and none holds `text`.
void expectPrivateAndWithout(const QString& root, const QByteArray& text)
{
    EXPECT_EQ(modeOf(root), 0700u) << root.toStdString();
    int files = 0;
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (entries.fileInfo().isDir()) {
            EXPECT_EQ(modeOf(path), 0700u) << path.toStdString();
            continue;
        }
        ++files;
        EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(text)) << path.toStdString() << " holds the secret";
    }
    EXPECT_GT(files, 0) << "something was cached";
}

TEST(TileCacheKeyTest, KeysAndTokensNeverReachTheKeyWhileTilesStayApart)
{
    struct Case {
        const char* address;
        const char* key;
    };
    const Case cases[] = {
        {"https://tiles.example.com/1/2/3.png?key=S3cr3tK3y42", "https://tiles.example.com/1/2/3.png"},
        {"https://tiles.example.com/1/2/3.png?access_token=S3cr3tK3y42&fresh=true",
         "https://tiles.example.com/1/2/3.png?fresh=true"},
        {"https://t.example.com/tile?z=1&x=2&y=3&apiKey=S3cr3tK3y42&style=dark",
         "https://t.example.com/tile?z=1&x=2&y=3&style=dark"},
        {"https://t.example.com/a/0123.jpeg?api_key=S3cr3tK3y42&quadkey=0123", "https://t.example.com/a/0123.jpeg?quadkey=0123"},
        {"https://t.example.com/t.png?Subscription-Key=S3cr3tK3y42&TOKEN=S3cr3tK3y42&client_secret=S3cr3tK3y42",
         "https://t.example.com/t.png"},
        {"https://bucket.example.com/1/2/3.pbf?X-Amz-Credential=S3cr3tK3y42&X-Amz-Signature=S3cr3tK3y42&X-Amz-Expires=60",
         "https://bucket.example.com/1/2/3.pbf?X-Amz-Expires=60"},
        {"https://t.example.com/1/2/3.png?sig=S3cr3tK3y42&password=S3cr3tK3y42&auth=S3cr3tK3y42",
         "https://t.example.com/1/2/3.png"},
        {"https://t.example.com/1/2/3.png?a%70ikey=S3cr3tK3y42&lang=de%20CH", "https://t.example.com/1/2/3.png?lang=de%20CH"},
        {"https://user:S3cr3tK3y42@t.example.com/1/2/3.png#S3cr3tK3y42", "https://t.example.com/1/2/3.png"},
        {"https://t.example.com/1/2/3.png", "https://t.example.com/1/2/3.png"},
        {"https://t.example.com/style.json?key=S3cr3tK3y42", "https://t.example.com/style.json"},
    };
    for (const Case& c : cases) {
        const QUrl key = map::tileCacheKey(QUrl(QString::fromUtf8(c.address)));
        EXPECT_EQ(key.toString(QUrl::FullyEncoded), QString::fromUtf8(c.key)) << c.address;
        EXPECT_FALSE(key.toString(QUrl::FullyEncoded).contains(QLatin1String(kSecret))) << c.address;
    }

    // Different tiles stay different; one tile under two keys is one entry.
    const auto keyOf = [](const char* address) { return map::tileCacheKey(QUrl(QString::fromUtf8(address))); };
    EXPECT_NE(keyOf("https://t.example.com/1/2/3.png?key=a"), keyOf("https://t.example.com/1/2/4.png?key=a"));
    EXPECT_NE(keyOf("https://t.example.com/t?z=1&x=2&y=3&token=a"), keyOf("https://t.example.com/t?z=1&x=3&y=2&token=a"));
    EXPECT_NE(keyOf("https://t.example.com/t?quadkey=12&key=a"), keyOf("https://t.example.com/t?quadkey=21&key=a"));
    EXPECT_EQ(keyOf("https://t.example.com/1/2/3.png?key=a"), keyOf("https://t.example.com/1/2/3.png?key=b"));
    EXPECT_FALSE(map::isSecretQueryName(u"quadkey"));
    EXPECT_FALSE(map::isSecretQueryName(u"layers"));
}

TEST(TileDiskCacheTest, EntriesWrittenUnderUmask022AreTheOwnersAloneAndHoldNoKey)
{
    const Umask umask(022);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("cache/map-tiles"));
    map::TileDiskCache cache(folder, 1024 * 1024);

    const QUrl address(QStringLiteral("https://tiles.example.com/3/4/5.png?key=%1").arg(QLatin1String(kSecret)));
    QNetworkCacheMetaData meta;
    meta.setUrl(address);
    meta.setSaveToDisk(true);
    meta.setRawHeaders({{"Content-Type", "image/png"}});
    QIODevice* device = cache.prepare(meta);
    ASSERT_NE(device, nullptr);
    const QByteArray body(30 * 1024, 'p'); // large enough to be written through a file of its own
    device->write(body);
    cache.insert(device);

    EXPECT_TRUE(QFile::exists(cache.fileFor(map::tileCacheKey(address)))) << "the entry's file is where we look";
    expectPrivateAndWithout(home.filePath(QStringLiteral("cache/map-tiles")), kSecret);
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("cache"))), 0700u);

    // Found again under any key; gone for every key once removed.
    const QUrl otherKey(QStringLiteral("https://tiles.example.com/3/4/5.png?key=another"));
    EXPECT_TRUE(cache.metaData(otherKey).isValid());
    EXPECT_EQ(cache.metaData(otherKey).url(), otherKey);
    std::unique_ptr<QIODevice> data(cache.data(address));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->readAll(), body);
    data.reset();
    EXPECT_FALSE(cache.metaData(QUrl(QStringLiteral("https://tiles.example.com/3/4/6.png?key=x"))).isValid());
    EXPECT_TRUE(cache.remove(otherKey));
    EXPECT_FALSE(cache.metaData(address).isValid());
}

TEST(TileDiskCacheTest, ACacheOfAnEarlierVersionIsEmptiedAndClosedOnceOnly)
{
    const Umask umask(022);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("map-tiles"));
    const QUrl address(QStringLiteral("https://tiles.example.com/1/1/1.png?access_token=%1").arg(QLatin1String(kSecret)));
    {
        QNetworkDiskCache earlier; // as an earlier version kept it: whole addresses, the umask's permissions
        earlier.setCacheDirectory(folder);
        QNetworkCacheMetaData meta;
        meta.setUrl(address);
        meta.setSaveToDisk(true);
        QIODevice* device = earlier.prepare(meta);
        ASSERT_NE(device, nullptr);
        device->write("tile");
        earlier.insert(device);
        ASSERT_TRUE(earlier.metaData(address).isValid());
        ASSERT_EQ(modeOf(folder), 0755u);
    }
    auto cache = std::make_unique<map::TileDiskCache>(folder, 1024 * 1024);
    EXPECT_FALSE(cache->metaData(address).isValid()) << "what an earlier version kept is gone";
    EXPECT_EQ(modeOf(folder), 0700u);
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(kSecret)) << file.fileName().toStdString();
    }

    // What this cache kept stays for the next one.
    const QUrl tile(QStringLiteral("https://tiles.example.com/1/1/2.png?key=%1").arg(QLatin1String(kSecret)));
    QNetworkCacheMetaData meta;
    meta.setUrl(tile);
    meta.setSaveToDisk(true);
    QIODevice* device = cache->prepare(meta);
    ASSERT_NE(device, nullptr);
    device->write("tile");
    cache->insert(device);
    cache = std::make_unique<map::TileDiskCache>(folder, 1024 * 1024);
    EXPECT_TRUE(cache->metaData(tile).isValid());
}

TEST(TileDiskCacheTest, TilesFetchedWithAKeyAreCachedWithoutItAndServedAgainUnderAnotherKey)
{
    const Umask umask(022);
    QTemporaryDir home;
    testsupport::LoopbackServer server;
    server.route(QStringLiteral("/tiles/2/1/1.png"),
                 {.contentType = "image/png", .body = QByteArray(2048, 't'), .headers = {{"Cache-Control", "max-age=3600"}}});
    server.route(QStringLiteral("/tiles/2/1/2.png"),
                 {.contentType = "image/png", .body = QByteArray(2048, 'u'), .headers = {{"Cache-Control", "max-age=3600"}}});
    QNetworkAccessManager network;
    network.setCache(new map::TileDiskCache(home.filePath(QStringLiteral("map-tiles")), 1024 * 1024, &network));

    const auto fetch = [&](const QString& path, const QString& key) {
        QNetworkRequest request(server.url(QStringLiteral("%1?key=%2").arg(path, key)));
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 10s));
        return reply->readAll();
    };
    EXPECT_EQ(fetch(QStringLiteral("/tiles/2/1/1.png"), QLatin1String(kSecret)), QByteArray(2048, 't'));
    EXPECT_EQ(fetch(QStringLiteral("/tiles/2/1/2.png"), QLatin1String(kSecret)), QByteArray(2048, 'u'));
    EXPECT_EQ(fetch(QStringLiteral("/tiles/2/1/1.png"), QStringLiteral("renewed")), QByteArray(2048, 't'));
    EXPECT_EQ(server.requestCount(QStringLiteral("/tiles/2/1/1.png")), 1) << "the second time from the cache";
    EXPECT_EQ(server.requestCount(QStringLiteral("/tiles/2/1/2.png")), 1);
    expectPrivateAndWithout(home.filePath(QStringLiteral("map-tiles")), kSecret);
}

} // namespace
