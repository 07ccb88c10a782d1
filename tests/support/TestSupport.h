#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the Qt event loop until `done` is true or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the Qt event loop for `duration`.
void spin(std::chrono::milliseconds duration);

// Folder for files a test leaves for a person to look at (pictures); created on demand.
QString outputDir();

} // namespace testsupport
