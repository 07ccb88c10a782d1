/*
 * Turns the map module's error codes into base::Error values in kErrorDomain, with the code as the
 * integer and a sentence translated in the "map" context as the description. describe supplies the
 * sentence, and the two makeError overloads either use it whole or join it with a caller's reason.
 */
#include "map/Errors.h"

#include <QCoreApplication>

namespace map {

namespace {

// Each code has its own case; a value outside the listed enumerators falls out of the switch to
// the style-reading sentence at the end.
QString describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::StyleUnreadable:
        return QCoreApplication::translate("map", "The map style could not be read.");
    case ErrorCode::StyleTooLarge:
        return QCoreApplication::translate("map", "The map style is too large.");
    case ErrorCode::GeoJsonInvalid:
        return QCoreApplication::translate("map", "The map data could not be read.");
    case ErrorCode::GeoJsonTooLarge:
        return QCoreApplication::translate("map", "The map data is too large.");
    case ErrorCode::BasemapCorrupt:
        return QCoreApplication::translate("map", "The built-in world map is damaged.");
    case ErrorCode::FileUnreadable:
        return QCoreApplication::translate("map", "The map file could not be opened.");
    case ErrorCode::UnsupportedAddress:
        return QCoreApplication::translate("map", "The map address is not supported.");
    case ErrorCode::StyleNotLoaded:
        return QCoreApplication::translate("map", "The map style could not be loaded.");
    case ErrorCode::VectorTileInvalid:
        return QCoreApplication::translate("map", "A map tile could not be read.");
    case ErrorCode::VectorTileTooLarge:
        return QCoreApplication::translate("map", "A map tile is too large.");
    case ErrorCode::SourceUnreadable:
        return QCoreApplication::translate("map", "The description of the map tiles could not be read.");
    case ErrorCode::SourceNotLoaded:
        return QCoreApplication::translate("map", "The description of the map tiles could not be loaded.");
    case ErrorCode::TileUnreadable:
        return QCoreApplication::translate("map", "A map tile could not be read.");
    case ErrorCode::TileTooLarge:
        return QCoreApplication::translate("map", "A map tile is too large.");
    }
    return QCoreApplication::translate("map", "The map style could not be read.");
}

} // namespace

// The code's integer value is kept as the error number, so callers can match it back to ErrorCode.
base::Error makeError(ErrorCode code)
{
    return base::Error(kErrorDomain, static_cast<int>(code), describe(code));
}

base::Error makeError(ErrorCode code, const QString& reason)
{
    QString description = describe(code);
    // Drops the sentence's final period before appending the reason, so StyleTooLarge with reason
    // "12 MB" reads "The map style is too large: 12 MB".
    if (description.endsWith(u'.'))
        description.chop(1);
    return base::Error(kErrorDomain, static_cast<int>(code), QStringLiteral("%1: %2").arg(description, reason));
}

} // namespace map
