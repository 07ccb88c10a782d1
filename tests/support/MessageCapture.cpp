#include "MessageCapture.h"

#include <QtGlobal>

#include <cassert>
#include <mutex>

namespace testsupport {

namespace {

std::mutex mutex;
QStringList captured;
bool capturing = false;
QtMessageHandler previous = nullptr;

void record(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(mutex);
    captured.append(text);
}

} // namespace

MessageCapture::MessageCapture()
{
    std::lock_guard lock(mutex);
    assert(!capturing);
    capturing = true;
    captured.clear();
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
    int n = 0;
    for (const QString& line : captured)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace testsupport
