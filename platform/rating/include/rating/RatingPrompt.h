#pragma once

#include "rating/Configuration.h"
#include "rating/Usage.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class ViewController;
}

namespace rating {

class UsageStore;

// The rating prompt: launches and significant uses are reported to it, and a check shows a small
// dialog over a host screen (rate, later, no thanks) once the configured thresholds are reached.
// - "rate" opens the build's rating address (YM_RATING_URL; https, or http to the loopback
//   interface) and ends asking;
//   "no thanks" ends asking; "later" asks again after daysBeforeReminding days at the earliest.
// - The counters and answers are written to the user's settings at once, so a new instance in a
//   later run carries on from them.
// Main thread only.
class RatingPrompt {
public:
    struct Environment {
        QString settingsFile;                          // an INI file; empty: the user's settings
        std::function<QDateTime()> now;                // default: the system clock
        std::function<bool(const QUrl&)> openUrl;      // default: QDesktopServices::openUrl
        std::optional<QUrl> rateAddress;               // default: rateAddress(), the build's
    };

    explicit RatingPrompt(Configuration configuration, Environment environment = {});
    ~RatingPrompt();

    const Configuration& configuration() const { return m_configuration; }
    Usage usage() const;

    // One launch of the program: counts a use (and marks the first use).
    void appLaunched();
    // A significant use of `weight` (ignored unless positive).
    void significantUseOccurred(int weight = 1);

    // True when the thresholds allow the prompt now (and the user has neither rated nor declined).
    bool conditionsMet() const;
    // Shows the prompt over the top-most screen presented above `host` when the conditions are
    // met and no prompt is showing; returns whether it did.
    bool checkAndShowPrompt(kit::ViewController* host);
    // The prompt on screen, null when none is.
    kit::ViewController* promptController() const;

    // The address "rate" opens, fixed when the program was built; empty when none was set.
    static QUrl rateAddress();
    // `address` when it is an https address, or plain http to the loopback interface; else empty.
    static QUrl webAddress(const QUrl& address);

private:
    void rate();
    void remindLater();
    void decline();

    Configuration m_configuration;
    Environment m_environment;
    std::unique_ptr<UsageStore> m_store;
    QPointer<kit::ViewController> m_prompt;
};

} // namespace rating
