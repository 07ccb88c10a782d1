#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A call made from a thread it must not run on, and what the message that stops the program
// must match.
struct WrongThreadCall {
    const char* name;
    std::function<void()> call;
    std::string death;
};

// Expects each call to stop the program (in a death test of the thread-safe style) with a
// matching message. Skips the test where the build leaves the thread checks out.
void expectEachStopsTheProgram(const std::vector<WrongThreadCall>& calls);

// Runs `work` on a new thread and waits for it to end.
void onWorkerThread(const std::function<void()>& work);

} // namespace testsupport
