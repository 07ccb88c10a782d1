#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace testsupport {

// Runs the built yestermap-sample-backend (tools/sample-backend) as a child process on a
// free port of 127.0.0.1, for as long as this object lives.
//
//     testsupport::SampleBackendProcess backend({"--photos", "500"});
//     ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
//     backend.useForAllServices();
//
// The constructor returns once the server listens (or has failed, or `startTimeout`
// passed). The server's stderr goes to the test's stderr. The destructor stops it
// (SIGTERM, then SIGKILL); the child also gets SIGTERM if the test process dies.
class SampleBackendProcess {
public:
    explicit SampleBackendProcess(const QStringList& extraArguments = {},
                                  std::chrono::milliseconds startTimeout = std::chrono::seconds(30));
    ~SampleBackendProcess();
    SampleBackendProcess(const SampleBackendProcess&) = delete;
    SampleBackendProcess& operator=(const SampleBackendProcess&) = delete;

    // Started, listening, and not exited since.
    bool isRunning() const;
    // Why the start failed or the server ended; empty while all is well.
    QString errorString() const;

    // The listening port; 0 when the start failed.
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (no trailing slash); empty when the start failed.
    QString baseUrl() const;
    // baseUrl() followed by `pathAndQuery` (which starts with "/").
    QUrl url(const QString& pathAndQuery) const;
    qint64 processId() const;

    // Points every service the server stands in for at it, through the environment variables
    // the build settings read: the archive, the document database, the callable functions and
    // the push gateway. Does nothing when the start failed.
    void useForAllServices() const;

    // Sends SIGTERM and waits; true when the server exited by itself with code 0.
    bool stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The executable under test (set at build time).
    static QString executablePath();

private:
    void start(const QStringList& arguments, std::chrono::milliseconds timeout);
    void fail(const QString& reason);

    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace testsupport
