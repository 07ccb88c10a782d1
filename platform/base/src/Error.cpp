#include "base/Error.h"

namespace base {

Error::Error(QString domain, int code, QString localizedDescription)
    : domain_(std::move(domain)), code_(code), description_(std::move(localizedDescription))
{
}

QDebug operator<<(QDebug debug, const Error& error)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Error(" << error.domain() << ", " << error.code() << ", " << error.localizedDescription() << ")";
    return debug;
}

} // namespace base
