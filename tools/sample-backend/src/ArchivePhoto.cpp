/*
 * Turns one archive photo into its reply object, with "geo" as a [lat, lng] pair and "dir" only
 * when set.
 */
#include "samplebackend/ArchivePhoto.h"

#include <QJsonArray>

namespace samplebackend {

QJsonObject ArchivePhoto::toJson() const
{
    QJsonObject object{
        {"cid", cid},
        {"file", file},
        {"year", year},
        {"year2", year2},
        {"title", title},
        {"geo", QJsonArray{lat, lng}},
    };
    if (dir)
        object.insert("dir", *dir);
    return object;
}

} // namespace samplebackend
