#pragma once

#include "rating/Usage.h"

#include <QSettings>

#include <memory>

namespace rating {

// Reads and writes the prompt's usage under the "ratingPrompt" group of a settings store;
// every write is flushed at once.
class UsageStore {
public:
    explicit UsageStore(const QString& settingsFile);

    Usage load() const;
    void save(const Usage& usage);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace rating
