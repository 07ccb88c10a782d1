#pragma once

#include <QString>

namespace core {

// The settings compiled into the program. Outside addresses can be overridden through the
// environment (YESTERMAP_ARCHIVE_URL, YESTERMAP_MAP_STYLE_URL, YESTERMAP_PLACES_URL,
// YESTERMAP_DATABASE_URL, YESTERMAP_FUNCTIONS_URL, YESTERMAP_FUNCTIONS_REGION,
// YESTERMAP_PUSH_GATEWAY_URL, YESTERMAP_GEOCODER_URL) so that tests and the sample backend can use
// any local port.
// Addresses come back without a trailing "/". Keys are never written to a log.
class BuildSettings {
public:
    static QString archiveBaseAddress();
    static QString archiveApiPath();
    static QString mapStyleAddress();
    static QString mapsApiKey();
    static QString placesBaseAddress();
    static QString geocoderBaseAddress();
    static QString backendProjectId();
    static QString backendApiKey();
    static QString backendAppId();
    static QString backendSenderId();
    // The document database's root address.
    static QString databaseAddress();
    // A callable function's address with "{region}", "{project}" and "{name}" to fill in.
    static QString functionsAddressTemplate();
    static QString functionsRegion();
    // The push gateway's root address.
    static QString pushGatewayAddress();
    static QString tokenUpdateErrorDomain();
    // The program's version (CMake's project version) and the project's address.
    static QString version();
    static QString projectAddress();
    // "Yestermap/<version> (+<project address>)": how the program names itself to the servers
    // of the map's style and tiles.
    static QString userAgent();
    // The memory budget of the program's caches (YM_MEMORY_BUDGET_MIB), in bytes; not
    // overridden here (the start-up reads YESTERMAP_MEMORY_BUDGET_MIB).
    static qint64 memoryBudgetBytes();
};

} // namespace core
