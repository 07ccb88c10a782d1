/*
 * Creates folder chains open to the owner alone and strips group and other permission bits using
 * Qt's file permissions. makePrivateFolder() creates each missing folder with owner bits and then
 * calls keepPrivate() on the target.
 */
#include "base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace base {

namespace {

constexpr QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kGroupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool keepPrivate(const QString& path)
{
    // Only the owner's bits are carried over: the "user" ones tell what this process may do.
    const QFileDevice::Permissions current = QFile::permissions(path);
    // When there are no group or other bits, nothing is written and the result is true.
    return !(current & kGroupAndOthers) || QFile::setPermissions(path, current & kOwner);
}

bool makePrivateFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    // The walk goes up to the first existing ancestor: with /a present, /a/b/c yields [/a/b,
    // /a/b/c]. It stops at a root, whose parent is itself.
    for (QString at = path; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    for (const QString& at : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder exists anyway, for example when it was
        // created concurrently.
        if (!QDir().mkdir(at, kOwner) && !QFileInfo(at).isDir())
            return false;
    }
    if (!QFileInfo(path).isDir())
        return false;
    // The result is ignored; only the folder's existence decides the return value.
    keepPrivate(path);
    return true;
}

} // namespace base
