/*
 * Routes Qt's log messages into one process-wide list, guarded by a mutex, while a MessageCapture
 * lives; lines written on a thread other than the application's also go to a second list. The
 * constructor clears both lists and installs the handler, the destructor puts back the handler it
 * replaced, and the counts search the lists under the same mutex.
 */
#include "MessageCapture.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <cassert>
#include <mutex>

namespace testsupport {

namespace {

// Shared by record and every MessageCapture, so only one capture may be live at a time.
std::mutex mutex;
QStringList captured;
QStringList offMainThread;
bool capturing = false;
QtMessageHandler previous = nullptr;

void record(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // Worked out before the lock is taken; with no application object, every line counts as
    // written on the main thread.
    const bool offMain = QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread();
    std::lock_guard lock(mutex);
    captured.append(text);
    if (offMain)
        offMainThread.append(text);
}

// A line counts once however often it contains `text`.
int countIn(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace

MessageCapture::MessageCapture()
{
    std::lock_guard lock(mutex);
    assert(!capturing);
    capturing = true;
    captured.clear();
    offMainThread.clear();
    // Installed while the lock is held, so a message from another thread waits until both lists
    // are cleared.
    previous = qInstallMessageHandler(record);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previous);
    std::lock_guard lock(mutex);
    capturing = false;
}

QStringList MessageCapture::lines() const
{
    std::lock_guard lock(mutex);
    return captured;
}

int MessageCapture::count(const QString& text) const
{
    std::lock_guard lock(mutex);
    return countIn(captured, text);
}

int MessageCapture::countOffMainThread(const QString& text) const
{
    std::lock_guard lock(mutex);
    return countIn(offMainThread, text);
}

} // namespace testsupport
