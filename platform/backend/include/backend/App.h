#pragma once

#include "backend/Options.h"
#include "base/Result.h"

#include <memory>

namespace backend {

// A configured mobile-backend app. The process has at most one default app, set once by
// configure(); the clients use it unless they are handed another app.
class App {
public:
    explicit App(Options options);

    const Options& options() const { return m_options; }

    static bool defaultAppExists();
    // Makes the default app. Fails, leaving the existing one, when a default app exists already.
    static base::Result<void> configure(Options options);
    // The default app, or nullptr before configure().
    static std::shared_ptr<App> defaultApp();

private:
    Options m_options;
};

} // namespace backend
