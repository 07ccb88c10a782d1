/*
 * Builds Keychain on QtKeychain jobs and turns each asynchronous read or write into a blocking
 * call. runJob starts a job, runs a local event loop until the job's finished signal or the
 * time-out, and copies what the job left. text decodes the stored bytes as strict UTF-8 and
 * answers nothing on any failure. setText maps failures through errorCode into errors of this
 * domain. The insecure fallback is turned off for every job.
 */
#include "keychain/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace keychain {

namespace {

// finished stays false when the time-out ended the wait before the job did.
struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;
};

// Starts `job` and runs a local event loop until it finishes or `timeout` passes. The job
// deletes itself when it finishes, also after a time-out, so nothing here outlives the call.
template <class Job>
JobOutcome runJob(Job* job, std::chrono::milliseconds timeout)
{
    // Shared with the finished handler, which may fire after runJob has returned when a job
    // outlives its time-out.
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    // The loop is a local; the guard makes a late finished signal skip quit once the loop is gone.
    QPointer<QEventLoop> loopGuard(&loop);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // The job is the connection's context, so the handler is removed together with the job.
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, loopGuard](QKeychain::Job* finishedJob) {
        outcome->finished = true;
        outcome->error = finishedJob->error();
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            if (finishedJob->error() == QKeychain::NoError)
                outcome->data = static_cast<QKeychain::ReadPasswordJob*>(finishedJob)->binaryData();
        }
        if (loopGuard)
            loopGuard->quit();
    });
    // The timer is tied to the loop and goes away with it when runJob returns.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start needs no loop.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *outcome;
}

// The code of a job that ended with `error`, or did not end in time.
Keychain::ErrorCode errorCode(QKeychain::Error error, bool finished)
{
    // A time-out wins over any error value, since error is only meaningful once the job has
    // finished.
    if (!finished)
        return Keychain::TimedOut;
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Keychain::KeyringUnavailable;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Keychain::AccessDenied;
    default:
        return Keychain::OtherFailure;
    }
}

} // namespace

Keychain::Keychain(QString service, bool synchronizable, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_synchronizable(synchronizable), m_timeout(timeout)
{
}

QString Keychain::errorDomain()
{
    return QStringLiteral("keychain");
}

base::Error Keychain::makeError(ErrorCode code)
{
    QString text;
    switch (code) {
    case TimedOut:
        text = QCoreApplication::translate("keychain", "The keyring did not answer in time");
        break;
    case KeyringUnavailable:
        text = QCoreApplication::translate("keychain", "No keyring is available");
        break;
    case AccessDenied:
        text = QCoreApplication::translate("keychain", "Access to the keyring was denied");
        break;
    case OtherFailure:
        text = QCoreApplication::translate("keychain", "The keyring could not store the entry");
        break;
    }
    return base::Error(errorDomain(), code, text);
}

std::optional<QString> Keychain::text(const QString& key) const
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job, m_timeout);
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return std::nullopt;
    // Stateless strict decoding: hasError catches invalid UTF-8, so text answers nothing instead
    // of returning replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(outcome.data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

base::Result<void> Keychain::setText(const QString& text, const QString& key)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(text);
    const JobOutcome outcome = runJob(job, m_timeout);
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return base::failure(makeError(errorCode(outcome.error, outcome.finished)));
    return {};
}

} // namespace keychain
