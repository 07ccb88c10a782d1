/*
 * Turns an images ErrorCode into a base::Error of the images domain, holding the code as an
 * integer and a translated description.
 */
#include "images/ImageErrors.h"

#include <QCoreApplication>

namespace images {

namespace {

QString describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::BadAddress:
        return QCoreApplication::translate("images", "The address of the image is not valid.");
    case ErrorCode::LoadFailed:
        return QCoreApplication::translate("images", "The image could not be loaded.");
    case ErrorCode::NotAnImage:
        return QCoreApplication::translate("images", "The file is not an image.");
    case ErrorCode::TooLarge:
        return QCoreApplication::translate("images", "The image is too large to show.");
    }
    // Reached only for a value outside the four named codes, such as one cast from an unknown
    // integer, and reads as a load failure.
    return QCoreApplication::translate("images", "The image could not be loaded.");
}

} // namespace

base::Error makeError(ErrorCode code)
{
    return base::Error(kErrorDomain, static_cast<int>(code), describe(code));
}

} // namespace images
