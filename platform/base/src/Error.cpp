/*
 * Builds Error values, prints them as Error(domain, code, description) for QDebug, and replaces
 * secrets in texts and error descriptions with a placeholder.
 */
#include "base/Error.h"

#include <algorithm>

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

QString withoutSecrets(QString text, QStringList secrets, const QString& placeholder)
{
    // Longest secrets go first: with "abc" and "abcdef" in "abcdef", replacing "abc" first would
    // leave "def" beside the placeholder, while this order leaves a single placeholder.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : std::as_const(secrets)) {
        if (!secret.isEmpty())
            text.replace(secret, placeholder);
    }
    return text;
}

Error withoutSecrets(const Error& error, const QStringList& secrets, const QString& placeholder)
{
    return Error(error.domain(), error.code(), withoutSecrets(error.localizedDescription(), secrets, placeholder));
}

} // namespace base
