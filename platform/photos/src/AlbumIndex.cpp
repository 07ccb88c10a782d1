/*
 * Reads and writes an album's index as a JSON object holding the title, the creation time as ISO
 * text with milliseconds, and the photo identifiers in album order.
 */
#include "AlbumIndex.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace photos::detail {

bool isAssetIdentifier(const QString& identifier)
{
    const QUuid uuid = QUuid::fromString(identifier);
    // The round trip keeps only the exact text QUuid writes without braces, so a braced form of
    // the same UUID is rejected.
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == identifier;
}

std::optional<AlbumIndex> AlbumIndex::read(const QString& folder)
{
    QFile file(QDir(folder).filePath(QLatin1String(indexFileName)));
    // A missing file, one that cannot be opened, or one over 64 MiB counts as unreadable.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(QLatin1String("title")).isString())
        return std::nullopt;
    AlbumIndex index;
    index.title = object.value(QLatin1String("title")).toString();
    // A missing or malformed creation time gives an invalid QDateTime rather than failing the
    // read.
    index.creationDate = QDateTime::fromString(object.value(QLatin1String("created")).toString(), Qt::ISODateWithMs);
    for (const QJsonValue& asset : object.value(QLatin1String("assets")).toArray()) {
        if (isAssetIdentifier(asset.toString()))
            index.assets.append(asset.toString());
    }
    return index;
}

bool AlbumIndex::write(const QString& folder) const
{
    QJsonObject object;
    object.insert(QLatin1String("title"), title);
    object.insert(QLatin1String("created"), creationDate.toString(Qt::ISODateWithMs));
    object.insert(QLatin1String("assets"), QJsonArray::fromStringList(assets));
    QSaveFile file(QDir(folder).filePath(QLatin1String(indexFileName)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson());
    // commit renames the finished temporary file into place; on any failure the old index stays
    // untouched.
    return file.commit();
}

} // namespace photos::detail
