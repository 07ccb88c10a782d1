#pragma once

#include <QString>

namespace core {

// The settings compiled into the program. Outside addresses can be overridden through the
// environment (YESTERMAP_ARCHIVE_URL, YESTERMAP_MAP_STYLE_URL, YESTERMAP_BACKEND_URL,
// YESTERMAP_PLACES_URL) so that tests and the sample backend can use any local port.
// Addresses come back without a trailing "/". Keys are never written to a log.
class BuildSettings {
public:
    static QString archiveBaseAddress();
    static QString archiveApiPath();
    static QString mapStyleAddress();
    static QString mapsApiKey();
    static QString placesBaseAddress();
    static QString backendProjectId();
    static QString backendApiKey();
    static QString backendAppId();
    static QString backendSenderId();
    static QString backendBaseAddress();
    static QString tokenUpdateErrorDomain();
};

} // namespace core
