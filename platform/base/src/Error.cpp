#include "base/Error.h"

namespace base {

Error::Error(QString domain, int code, QString localizedDescription)
    : m_domain(std::move(domain)), m_code(code), m_description(std::move(localizedDescription))
{
}

QDebug operator<<(QDebug debug, const Error& error)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Error(" << error.domain() << ", " << error.code() << ", " << error.localizedDescription() << ")";
    return debug;
}

} // namespace base
