#pragma once

#include "reactive/PublishSubject.h"

#include <QString>

namespace app {

class LaunchScreenViewModelInput {
public:
    virtual ~LaunchScreenViewModelInput() = default;
    // Switches to the main flow a second from now.
    virtual void openMainAfterDelay() = 0;
};

class LaunchScreenViewModelOutput {
public:
    virtual ~LaunchScreenViewModelOutput() = default;
    // Failure texts; the launch screen has none so far.
    virtual rx::PublishSubject<QString> error() const = 0;
};

// The launch screen's view model.
class LaunchScreenViewModel : public LaunchScreenViewModelInput, public LaunchScreenViewModelOutput {
public:
    LaunchScreenViewModelInput& input() { return *this; }
    LaunchScreenViewModelOutput& output() { return *this; }
};

} // namespace app
