#pragma once

#include "store/ObjectType.h"

#include <QString>

namespace core {

// One favourite photo as the local object store keeps it. There is no primary key: two
// records may hold the same `cid`.
struct RealmPhoto : store::Object {
    qint64 cid = 0;         // the archive's photo id
    QString direction;      // the ShotDirection text ("unknown", "n", "ne", ...)
    QString file;           // absolute address of the full image (a bare file name before version 4)
    QString preview;        // absolute address of the preview image
    double lat = 0;
    double lng = 0;
    QString title;
    qint64 year1 = 0;       // first year of the span
    qint64 year2 = 0;       // last year of the span

    static const store::ObjectType<RealmPhoto>& objectType();
};

} // namespace core

// Numbers and implicitly shared texts only: lists of records grow by moving their bytes.
Q_DECLARE_TYPEINFO(core::RealmPhoto, Q_RELOCATABLE_TYPE);
