/*
 * Keeps one process-wide default configuration behind a mutex. setDefaultConfiguration installs a
 * configuration, and defaultConfiguration returns a copy of it. Before any is installed,
 * defaultConfiguration returns a fresh configuration whose file is default.realm in the
 * application's writable data folder.
 */
#include "store/Configuration.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <optional>

namespace store {

namespace {
std::mutex defaultMutex;
std::optional<Configuration>& installedDefault()
{
    static std::optional<Configuration> configuration;
    return configuration;
}
} // namespace

QString Configuration::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("default.realm"));
}

Configuration Configuration::defaultConfiguration()
{
    {
        // The lock covers only the read of the installed value, because building the fallback uses
        // no shared state.
        std::lock_guard lock(defaultMutex);
        if (installedDefault())
            return *installedDefault();
    }
    Configuration configuration;
    configuration.filePath = defaultFilePath();
    return configuration;
}

void Configuration::setDefaultConfiguration(Configuration configuration)
{
    std::lock_guard lock(defaultMutex);
    installedDefault() = std::move(configuration);
}

} // namespace store
