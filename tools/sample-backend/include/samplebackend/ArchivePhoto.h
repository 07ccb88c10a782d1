#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace samplebackend {

// One photo of the generated archive.
struct ArchivePhoto {
    int cid = 0;
    QString file;               // e.g. "n/x/z0100003.jpg"
    int year = 0;
    int year2 = 0;
    QString title;
    std::optional<QString> dir; // absent: the reply leaves out "dir"
    double lat = 0;
    double lng = 0;

    // The archive photo object: {"cid","file","year","year2","title","dir","geo":[lat, lng]}.
    QJsonObject toJson() const;
};

} // namespace samplebackend
