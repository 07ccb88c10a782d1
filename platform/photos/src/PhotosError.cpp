/*
 * Turns a photos ErrorCode into a base::Error in the "photos" domain, carrying the code's integer
 * value and a translated message picked by the switch below.
 */
#include "photos/PhotosError.h"

#include <QCoreApplication>

namespace photos {

QString errorDomain()
{
    return QStringLiteral("photos");
}

base::Error makeError(ErrorCode code)
{
    // A value outside the listed cases leaves the text empty; the error still carries the domain
    // and the number.
    QString text;
    switch (code) {
    case ErrorCode::accessDenied:
        text = QCoreApplication::translate("photos", "Access to the photo library is not allowed.");
        break;
    case ErrorCode::albumNotFound:
        text = QCoreApplication::translate("photos", "The album no longer exists.");
        break;
    case ErrorCode::damagedAlbum:
        text = QCoreApplication::translate("photos", "The album cannot be read.");
        break;
    case ErrorCode::invalidImage:
        text = QCoreApplication::translate("photos", "The image cannot be saved.");
        break;
    case ErrorCode::cannotWrite:
        text = QCoreApplication::translate("photos", "The photo library could not be written.");
        break;
    }
    return base::Error(errorDomain(), int(code), text);
}

} // namespace photos
