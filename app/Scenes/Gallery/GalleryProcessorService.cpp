/*
 * Keeps the shown-photo record as a plain list: addShownPhoto appends ids, split partitions a
 * gallery list against them, and both assert they run on the main thread.
 */
#include "app/Scenes/Gallery/GalleryProcessorService.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

namespace app {

namespace {

void assertMainThread()
{
    // Passes while no application object exists, so use before one is made is not checked.
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "GalleryProcessorService", "used off the main thread");
}

} // namespace

std::pair<QList<core::Photo>, QList<core::Photo>> GalleryProcessorService::split(const QList<core::Photo>& list) const
{
    assertMainThread();
    // The recorded ids may repeat; as a set, each lookup is constant time.
    const QSet<qint64> shown(m_shownPhotos.cbegin(), m_shownPhotos.cend());
    QSet<qint64> kept;
    std::pair<QList<core::Photo>, QList<core::Photo>> result;
    for (const core::Photo& photo : list) {
        if (kept.contains(photo.id))
            continue;
        kept.insert(photo.id);
        (shown.contains(photo.id) ? result.second : result.first).append(photo);
    }
    return result;
}

void GalleryProcessorService::addShownPhoto(qint64 id)
{
    assertMainThread();
    m_shownPhotos.append(id);
}

} // namespace app
