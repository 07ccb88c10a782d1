/*
 * Describes the stored photo record to the object store through one lazily built static type named
 * RealmPhoto, binding each field name to its member; the migration reads "file" and writes "file"
 * and "preview".
 */
#include "core/RealmPhoto.h"

namespace core {

const store::ObjectType<RealmPhoto>& RealmPhoto::objectType()
{
    static const store::ObjectType<RealmPhoto> type("RealmPhoto", {
        store::field("cid", &RealmPhoto::cid),
        store::field("direction", &RealmPhoto::direction),
        store::field("file", &RealmPhoto::file),
        store::field("preview", &RealmPhoto::preview),
        store::field("lat", &RealmPhoto::lat),
        store::field("lng", &RealmPhoto::lng),
        store::field("title", &RealmPhoto::title),
        store::field("year1", &RealmPhoto::year1),
        store::field("year2", &RealmPhoto::year2),
    });
    return type;
}

} // namespace core
