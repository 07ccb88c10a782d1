/*
 * Implements the two Authorization kinds. FolderAuthorization derives its status from whether the
 * target folder, or the nearest existing folder above it, is a writable directory.
 * FixedAuthorization keeps scripted state in a shared, mutex-guarded State, so background handlers
 * can update it after the caller returns.
 */
#include "photos/Authorization.h"

#include "dispatch/Background.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace photos {

FolderAuthorization::FolderAuthorization(QString folder) : m_folder(std::move(folder)) {}

AuthorizationStatus FolderAuthorization::status() const
{
    // An empty folder path is denied outright.
    if (m_folder.isEmpty())
        return AuthorizationStatus::denied;
    // The folder itself, or the nearest folder above it that exists (where it would be made).
    QFileInfo info(QDir::cleanPath(QDir(m_folder).absolutePath()));
    // Walks up until a path exists: for a missing /home/u/Pictures/New it checks /home/u/Pictures.
    // Reaching the filesystem root without finding one gives denied.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return AuthorizationStatus::denied;
        info = QFileInfo(parent);
    }
    return info.isDir() && info.isWritable() ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

void FolderAuthorization::request(AccessLevel, std::function<void(AuthorizationStatus)> handler)
{
    // The status is taken now, on the caller's thread, and delivered later from the background.
    dispatch::background([handler = std::move(handler), answer = status()] { handler(answer); }, dispatch::QoS::UserInitiated);
}

struct FixedAuthorization::State {
    mutable std::mutex mutex;
    AuthorizationStatus status;
    AuthorizationStatus answer;
    int requests = 0;
    AccessLevel level = AccessLevel::addOnly;
};

FixedAuthorization::FixedAuthorization(AuthorizationStatus status, AuthorizationStatus answer) : m_state(std::make_shared<State>())
{
    m_state->status = status;
    m_state->answer = answer;
}

AuthorizationStatus FixedAuthorization::status() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->status;
}

void FixedAuthorization::request(AccessLevel level, std::function<void(AuthorizationStatus)> handler)
{
    {
        // The count and level are recorded before returning, so a test can check them right after
        // calling.
        std::lock_guard lock(m_state->mutex);
        ++m_state->requests;
        m_state->level = level;
    }
    // The task shares State by pointer, so the state outlives this object if the handler runs
    // later.
    dispatch::background(
        [state = m_state, handler = std::move(handler)] {
            AuthorizationStatus answer;
            {
                std::lock_guard lock(state->mutex);
                // The status switches to the answer only here, just before the handler runs, so
                // status() reports the old value until then.
                state->status = state->answer;
                answer = state->answer;
            }
            handler(answer);
        },
        dispatch::QoS::UserInitiated);
}

int FixedAuthorization::requestCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

AccessLevel FixedAuthorization::lastRequestedLevel() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->level;
}

} // namespace photos
