/*
 * Loads styles and their GeoJSON data from built-in resources or local files, and checks style
 * addresses. An address is either a builtin: address for the built-in basemap's layers, an http(s)
 * address, or a local path or file URL resolved against a base folder. loadStyle reads and parses
 * the document, then fills GeoJSON sources that carry a data address through loadSourceData.
 * DataAccess decides whether local files may be read or only built-in data. Failures per source
 * are logged and added to the style's warnings, and a style failure is logged only once per
 * address.
 */
#include "map/StyleLoader.h"

#include "LogText.h"
#include "Resources.h"

#include "map/Basemap.h"
#include "map/Errors.h"
#include "map/GeoJson.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <mutex>

namespace map {

namespace {

const QString kBuiltinScheme = QStringLiteral("builtin:");

bool isRemote(const QString& address)
{
    // The scheme is compared in lower case, so "HTTPS:" also counts as remote.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The local path of a file address (a plain path or a file: URL), or nothing.
std::optional<QString> localPath(const QString& address, const QString& baseFolder)
{
    if (address.isEmpty() || address.startsWith(kBuiltinScheme) || isRemote(address))
        return std::nullopt;
    const QUrl url(address);
    if (url.scheme() == QLatin1String("file"))
        return url.toLocalFile();
    // For example, "C:/maps/a.json" has a one-letter scheme and is kept as a path, while a longer
    // unknown scheme is refused.
    if (url.scheme().size() > 1) // "c:" of a Windows path is no scheme
        return std::nullopt;
    // A relative path is joined to the base folder when one is given; otherwise it stays relative
    // to the working directory.
    return QFileInfo(address).isRelative() && !baseFolder.isEmpty() ? QDir(baseFolder).filePath(address) : address;
}

base::Result<QByteArray> readFile(const QString& path, qint64 maxBytes, ErrorCode tooLarge)
{
    // Only plain files: a pipe or a device could block the read or never end.
    if (!QFileInfo(path).isFile())
        return base::failure(makeError(ErrorCode::FileUnreadable));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return base::failure(makeError(ErrorCode::FileUnreadable));
    // Reading at most one byte past the limit means a file that grew after the size check still
    // comes back only one byte over.
    if (file.size() > maxBytes)
        return base::failure(makeError(tooLarge));
    return file.read(maxBytes + 1);
}

base::Result<std::shared_ptr<const FeatureCollection>> sourceData(const QString& address, DataAccess access,
                                                                 const QString& baseFolder)
{
    if (address.startsWith(kBuiltinScheme)) {
        const auto& basemap = Basemap::builtin();
        if (!basemap)
            return base::failure(basemap.error());
        // The text after "builtin:" names a layer of the built-in basemap; an unknown name is an
        // unsupported address.
        if (auto layer = basemap->layer(address.mid(kBuiltinScheme.size())))
            return layer;
        return base::failure(makeError(ErrorCode::UnsupportedAddress));
    }
    const auto path = localPath(address, baseFolder);
    // Remote data addresses are always refused, and with DataAccess::BuiltinOnly every file is
    // refused as well.
    if (!path || access != DataAccess::BuiltinAndFiles)
        return base::failure(makeError(ErrorCode::UnsupportedAddress));
    const GeoJsonLimits limits;
    auto bytes = readFile(*path, limits.maxBytes, ErrorCode::GeoJsonTooLarge);
    if (!bytes)
        return base::failure(bytes.error());
    auto features = parseGeoJson(*bytes, limits);
    if (!features)
        return base::failure(features.error());
    return std::make_shared<const FeatureCollection>(std::move(*features));
}

} // namespace

bool isLocalStyleAddress(const QString& address)
{
    // Remote addresses are not local; only the built-in style and path-like addresses are.
    return address == kBuiltinStyleAddress || localPath(address, {}).has_value();
}

base::Result<void> checkStyleAddress(const QString& address)
{
    if (address == kBuiltinStyleAddress)
        return {};
    if (isRemote(address)) {
        // An http(s) address also needs a host under strict parsing; nothing is fetched here.
        if (QUrl(address, QUrl::StrictMode).host().isEmpty())
            return base::failure(makeError(ErrorCode::UnsupportedAddress));
        return {};
    }
    const auto path = localPath(address, {});
    if (!path)
        return base::failure(makeError(ErrorCode::UnsupportedAddress));
    const QFileInfo file(*path);
    if (!file.isFile() || !file.isReadable())
        return base::failure(makeError(ErrorCode::FileUnreadable));
    return {};
}

void reportStyleNotLoaded(const QString& address, const base::Error& error)
{
    static std::mutex mutex;
    // The reported set is shared across threads under the mutex and only grows. The warning itself
    // is written outside the lock.
    static QSet<QString> reported;
    {
        std::lock_guard lock(mutex);
        if (reported.contains(address))
            return;
        reported.insert(address);
    }
    qWarning("Map style %s: %s", qPrintable(detail::loggableAddress(address)), qPrintable(error.localizedDescription()));
}

base::Result<Style> loadStyle(const QString& address)
{
    // This default failure is what remote and otherwise unsupported addresses return, since
    // loadStyle reads nothing for them.
    base::Result<QByteArray> bytes = base::failure(makeError(ErrorCode::UnsupportedAddress));
    QString folder;
    if (address == kBuiltinStyleAddress) {
        detail::initResources();
        bytes = readFile(QStringLiteral(":/map/styles/basemap.json"), Style::kMaxBytes, ErrorCode::StyleTooLarge);
    } else if (const auto path = localPath(address, {})) {
        bytes = readFile(*path, Style::kMaxBytes, ErrorCode::StyleTooLarge);
        // The style file's folder becomes the base for relative data paths; the built-in style has
        // none.
        folder = QFileInfo(*path).absolutePath();
    }
    if (!bytes)
        return base::failure(bytes.error());
    auto style = Style::parse(*bytes);
    if (style)
        loadSourceData(*style, DataAccess::BuiltinAndFiles, folder);
    return style;
}

void loadSourceData(Style& style, DataAccess access, const QString& baseFolder)
{
    QStringList failed;
    for (auto& [id, source] : style.sources) {
        // Non-GeoJSON sources, sources that already have features and sources without a data
        // address are skipped.
        if (source.type != StyleSource::Type::GeoJson || source.features || source.dataAddress.isEmpty())
            continue;
        auto features = sourceData(source.dataAddress, access, baseFolder);
        if (features)
            source.features = std::move(*features);
        else
            failed.append(QStringLiteral("source \"%1\": %2").arg(id, features.error().localizedDescription()));
    }
    if (!failed.isEmpty())
        qWarning().noquote() << "map: style data not loaded:" << detail::cappedList(failed);
    // Failures are also appended to the style's warnings after being logged.
    style.warnings += failed;
}

} // namespace map
