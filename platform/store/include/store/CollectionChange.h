#pragma once

#include "base/Error.h"

#include <QtGlobal>

namespace store {

// What an observation reports: the first result, a later change of it, or a failure to read it.
struct CollectionChange {
    enum class Kind { initial, update, error };

    Kind kind = Kind::initial;
    qsizetype count = 0;  // objects matching now (initial and update)
    base::Error error;    // for Kind::error
};

} // namespace store
