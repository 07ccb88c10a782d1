/*
 * Helpers for tests: polling loops that run Qt's event loop on the calling thread, a loopback
 * address nothing listens on, file permission bits and a scoped umask.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <sys/stat.h>

namespace testsupport {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        // Asked once more so a condition met during the last round still counts.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone does not carry out deferred deletions, so objects released with
        // deleteLater are destroyed here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

QString closedLoopbackAddress()
{
    QTcpServer server;
    // The server closes at return, leaving the port free.
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

void spin(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

int permissionsOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type: a regular
    // file's 0100644 gives 0644.
    return int(info.st_mode & 07777);
}

// umask returns the mask it replaced, kept for the destructor.
UsualUmask::UsualUmask() : m_previous(umask(022)) {}

UsualUmask::~UsualUmask()
{
    umask(mode_t(m_previous));
}

QString outputDir()
{
    QString dir = qEnvironmentVariable("YM_TEST_OUTPUT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("yestermap-test-output"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace testsupport
