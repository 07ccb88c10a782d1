#pragma once

#include <QString>

namespace app {

// Names, at start, the settings with which an outside service cannot work, one line each on the
// debug console (standard error): an empty maps key, a functions address without {name}, an
// empty document-database address, a map style address that cannot name a style. Keys are
// never written; the map's own style loader says no more of a style named here.
class SettingsCheck {
public:
    struct Settings {
        QString mapsApiKey;
        QString databaseAddress;
        QString functionsAddressTemplate;
        QString mapStyleAddress;

        // As the program runs with them: the build settings with the environment's overrides.
        static Settings current();
    };

    SettingsCheck() = delete;

    static void report(const Settings& settings);
};

} // namespace app
