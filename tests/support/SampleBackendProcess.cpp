/*
 * Starts the sample backend executable as a child process asking for a free port, waits for its
 * first stdout line announcing that port, and keeps the port for building URLs and for environment
 * variables that point services at it. Every failure goes through fail, which records a message,
 * sets the port back to 0 and kills a child still running, so port 0 means the start failed. The
 * destructor and stop both send SIGTERM; only the destructor goes on to SIGKILL when the grace
 * runs out.
 */
#include "SampleBackendProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

#ifndef YM_SAMPLE_BACKEND_PATH
#error "YM_SAMPLE_BACKEND_PATH must name the yestermap-sample-backend executable"
#endif

namespace testsupport {

namespace {

// Used for the wait after SIGTERM and again after SIGKILL: 5000 ms each once converted to the int
// that waitForFinished takes.
constexpr auto killGrace = std::chrono::seconds(5);

} // namespace

SampleBackendProcess::SampleBackendProcess(const QStringList& extraArguments, std::chrono::milliseconds startTimeout)
{
    // Port 0 lets the server pick a free port, which it then reports on its first line.
    start(QStringList{"--port", "0"} + extraArguments, startTimeout);
}

SampleBackendProcess::~SampleBackendProcess()
{
    // Nothing to stop when the start failed (fail has already killed the child) or the server has
    // exited.
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(static_cast<int>(std::chrono::milliseconds(killGrace).count()))) {
        m_process->kill();
        m_process->waitForFinished(static_cast<int>(std::chrono::milliseconds(killGrace).count()));
    }
}

QString SampleBackendProcess::executablePath()
{
    return QStringLiteral(YM_SAMPLE_BACKEND_PATH);
}

void SampleBackendProcess::fail(const QString& reason)
{
    m_error = QString("sample backend (%1): %2").arg(executablePath(), reason);
    m_port = 0;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(static_cast<int>(std::chrono::milliseconds(killGrace).count()));
    }
}

void SampleBackendProcess::start(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    m_process = std::make_unique<QProcess>();
    // Checked first so a missing build gets its own message instead of a generic start error.
    if (!QFileInfo(executablePath()).isExecutable()) {
        fail("the executable does not exist; build the target yestermap-sample-backend");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    m_process->setProcessEnvironment(environment);
    // The child's stderr goes straight to the test's; only stdout stays readable here.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server must not outlive a test process that crashes or is killed.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(executablePath(), arguments, QIODevice::ReadOnly);
    if (!m_process->waitForStarted(static_cast<int>(timeout.count()))) {
        fail(QString("could not start: %1").arg(m_process->errorString()));
        return;
    }

    // Started after waitForStarted returned, so the whole start can take up to about twice
    // `timeout`.
    QDeadlineTimer deadline(timeout);
    while (!m_process->canReadLine()) {
        if (m_process->state() == QProcess::NotRunning) {
            fail(QString("exited before listening (exit code %1; its stderr is above)").arg(m_process->exitCode()));
            return;
        }
        if (deadline.hasExpired()) {
            fail(QString("did not report its port within %1 ms").arg(timeout.count()));
            return;
        }
        // Waits at most 200 ms per round so an exit or the deadline is noticed soon, and at least
        // 1 ms: with 150 ms left it waits 150, with 5000 left it waits 200.
        m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 200))));
    }
    // Only the first line is read; trimmed drops its line ending.
    const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
    static const QRegularExpression pattern(R"(^listening on http://127\.0\.0\.1:(\d+)$)");
    const QRegularExpressionMatch match = pattern.match(line);
    const int port = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (port <= 0 || port > 65535) {
        fail(QString("unexpected first line \"%1\"").arg(line));
        return;
    }
    m_port = port;
    // Nothing more is expected on stdout; drop whatever comes so the pipe never fills.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [process = m_process.get()] { process->readAllStandardOutput(); });
}

bool SampleBackendProcess::isRunning() const
{
    // m_port is set only after the port line was read, so a child that runs without having
    // reported counts as not running.
    return m_port != 0 && m_process->state() == QProcess::Running;
}

QString SampleBackendProcess::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    // A start that succeeded but whose process has since ended reports the exit code.
    if (m_port != 0 && m_process->state() == QProcess::NotRunning)
        return QString("sample backend exited (exit code %1)").arg(m_process->exitCode());
    return {};
}

QString SampleBackendProcess::baseUrl() const
{
    // Empty after a failed start, so url() then holds just the path.
    return m_port == 0 ? QString() : QString("http://127.0.0.1:%1").arg(m_port);
}

QUrl SampleBackendProcess::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

qint64 SampleBackendProcess::processId() const
{
    return m_process->processId();
}

void SampleBackendProcess::useForAllServices() const
{
    if (m_port == 0)
        return;
    // The variables are set in this process only; the functions URL keeps {project}, {region} and
    // {name} as literal text.
    const QByteArray base = baseUrl().toUtf8();
    qputenv("YESTERMAP_ARCHIVE_URL", base);
    qputenv("YESTERMAP_DATABASE_URL", base);
    qputenv("YESTERMAP_FUNCTIONS_URL", base + "/{project}/{region}/{name}");
    qputenv("YESTERMAP_PUSH_GATEWAY_URL", base + "/push");
}

bool SampleBackendProcess::stop(std::chrono::milliseconds timeout)
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(static_cast<int>(timeout.count()))) {
            // fail kills the child and clears the port, so isRunning is false afterwards.
            fail(QString("did not stop within %1 ms of SIGTERM").arg(timeout.count()));
            return false;
        }
    }
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

} // namespace testsupport
