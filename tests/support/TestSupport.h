#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the Qt event loop until `done` is true or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the Qt event loop for `duration`.
void spin(std::chrono::milliseconds duration);

// "http://127.0.0.1:<port>" with a port on which nothing listens (taken and let go at once).
QString closedLoopbackAddress();

// Folder for files a test leaves for a person to look at (pictures); created on demand.
QString outputDir();

// The permission bits of the file or folder at `path` as chmod writes them (0644), or -1.
int permissionsOf(const QString& path);

// Sets the usual umask (022) for as long as it lives, whatever the runner's.
class UsualUmask {
public:
    UsualUmask();
    ~UsualUmask();
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    unsigned m_previous;
};

} // namespace testsupport
