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

constexpr auto killGrace = std::chrono::seconds(5);

} // namespace

SampleBackendProcess::SampleBackendProcess(const QStringList& extraArguments, std::chrono::milliseconds startTimeout)
{
    start(QStringList{"--port", "0"} + extraArguments, startTimeout);
}

SampleBackendProcess::~SampleBackendProcess()
{
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    if (!process_->waitForFinished(static_cast<int>(std::chrono::milliseconds(killGrace).count()))) {
        process_->kill();
        process_->waitForFinished(static_cast<int>(std::chrono::milliseconds(killGrace).count()));
    }
}

QString SampleBackendProcess::executablePath()
{
    return QStringLiteral(YM_SAMPLE_BACKEND_PATH);
}

void SampleBackendProcess::fail(const QString& reason)
{
    error_ = QString("sample backend (%1): %2").arg(executablePath(), reason);
    port_ = 0;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(static_cast<int>(std::chrono::milliseconds(killGrace).count()));
    }
}

void SampleBackendProcess::start(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    process_ = std::make_unique<QProcess>();
    if (!QFileInfo(executablePath()).isExecutable()) {
        fail("the executable does not exist; build the target yestermap-sample-backend");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server must not outlive a test process that crashes or is killed.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start(executablePath(), arguments, QIODevice::ReadOnly);
    if (!process_->waitForStarted(static_cast<int>(timeout.count()))) {
        fail(QString("could not start: %1").arg(process_->errorString()));
        return;
    }

    QDeadlineTimer deadline(timeout);
    while (!process_->canReadLine()) {
        if (process_->state() == QProcess::NotRunning) {
            fail(QString("exited before listening (exit code %1; its stderr is above)").arg(process_->exitCode()));
            return;
        }
        if (deadline.hasExpired()) {
            fail(QString("did not report its port within %1 ms").arg(timeout.count()));
            return;
        }
        process_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 200))));
    }
    const QString line = QString::fromUtf8(process_->readLine()).trimmed();
    static const QRegularExpression pattern(R"(^listening on http://127\.0\.0\.1:(\d+)$)");
    const QRegularExpressionMatch match = pattern.match(line);
    const int port = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (port <= 0 || port > 65535) {
        fail(QString("unexpected first line \"%1\"").arg(line));
        return;
    }
    port_ = port;
    // Nothing more is expected on stdout; drop whatever comes so the pipe never fills.
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(),
                     [process = process_.get()] { process->readAllStandardOutput(); });
}

bool SampleBackendProcess::isRunning() const
{
    return port_ != 0 && process_->state() == QProcess::Running;
}

QString SampleBackendProcess::errorString() const
{
    if (!error_.isEmpty())
        return error_;
    if (port_ != 0 && process_->state() == QProcess::NotRunning)
        return QString("sample backend exited (exit code %1)").arg(process_->exitCode());
    return {};
}

QString SampleBackendProcess::baseUrl() const
{
    return port_ == 0 ? QString() : QString("http://127.0.0.1:%1").arg(port_);
}

QUrl SampleBackendProcess::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

qint64 SampleBackendProcess::processId() const
{
    return process_->processId();
}

bool SampleBackendProcess::stop(std::chrono::milliseconds timeout)
{
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(static_cast<int>(timeout.count()))) {
            fail(QString("did not stop within %1 ms of SIGTERM").arg(timeout.count()));
            return false;
        }
    }
    return process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

} // namespace testsupport
