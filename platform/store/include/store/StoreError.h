#pragma once

#include "base/Error.h"

#include <QString>

namespace store {

enum class ErrorCode {
    cannotOpen = 1,        // the file or its folder cannot be opened or created
    damagedFile,           // the file is damaged or is not a database
    notAStoreFile,         // a database, but not one this store made
    diskFull,              // no room left for the write
    readOnly,              // the file or its folder cannot be written
    ioError,               // the operating system failed a read or write
    busy,                  // another connection held the file for too long
    schemaMismatch,        // the file's types differ from the configuration at the same version
    newerFile,             // the file has a higher schema version than the configuration
    invalidSchema,         // a type or property name that cannot be stored
    invalidPredicate,      // a filter that does not parse or does not fit the type
    unknownType,           // a type that is not part of the configuration
    invalidObject,         // an object that is not (or no longer) stored in this file
    notInWriteTransaction, // a change outside a write transaction
    alreadyInWriteTransaction,
    failed,                // any other failure of the database engine
};

// The domain of every error of the store: "store".
QString errorDomain();

base::Error makeError(ErrorCode code);

} // namespace store
