/*
 * Turns a store ErrorCode into a base::Error that carries the "store" domain, the code's integer
 * value and a translated message for the user. describe chooses the message by code. Every
 * message, including the generic fallback, is translated in the "store" context. makeError is the
 * only function shown that puts these three parts together.
 */
#include "store/StoreError.h"

#include <QCoreApplication>

namespace store {

// The domain string that every error built by makeError carries, so store errors can be told apart
// from errors of other domains.
QString errorDomain()
{
    return QStringLiteral("store");
}

namespace {
QString describe(ErrorCode code)
{
    // The switch has no default. ErrorCode::failed, and any value that no case names, leaves the
    // switch and gets the generic message after it.
    switch (code) {
    case ErrorCode::cannotOpen:
        return QCoreApplication::translate("store", "The database file could not be opened.");
    case ErrorCode::damagedFile:
        return QCoreApplication::translate("store", "The database file is damaged or is not a database.");
    case ErrorCode::notAStoreFile:
        return QCoreApplication::translate("store", "The file belongs to another program.");
    case ErrorCode::diskFull:
        return QCoreApplication::translate("store", "There is not enough disk space to save the data.");
    case ErrorCode::readOnly:
        return QCoreApplication::translate("store", "The database file cannot be written.");
    case ErrorCode::ioError:
        return QCoreApplication::translate("store", "The database file could not be read or written.");
    case ErrorCode::busy:
        return QCoreApplication::translate("store", "The database is busy. Try again later.");
    case ErrorCode::schemaMismatch:
        return QCoreApplication::translate("store", "The database file needs a migration to be opened.");
    case ErrorCode::newerFile:
        return QCoreApplication::translate("store", "The database file was written by a newer version of the app.");
    case ErrorCode::invalidSchema:
        return QCoreApplication::translate("store", "The data cannot be stored under these names.");
    case ErrorCode::invalidPredicate:
        return QCoreApplication::translate("store", "The database query is not valid.");
    case ErrorCode::unknownType:
        return QCoreApplication::translate("store", "The database does not hold this kind of object.");
    case ErrorCode::invalidObject:
        return QCoreApplication::translate("store", "The object is not stored in this database.");
    case ErrorCode::notInWriteTransaction:
        return QCoreApplication::translate("store", "The database can only be changed inside a write transaction.");
    case ErrorCode::alreadyInWriteTransaction:
        return QCoreApplication::translate("store", "The database is already inside a write transaction.");
    case ErrorCode::failed:
        break;
    }
    return QCoreApplication::translate("store", "The database operation failed.");
}
} // namespace

base::Error makeError(ErrorCode code)
{
    // The integer value of the enumerator becomes the error's code, so renumbering ErrorCode
    // changes the codes that callers see.
    return base::Error(errorDomain(), int(code), describe(code));
}

} // namespace store
