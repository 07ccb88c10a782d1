#pragma once

#include <QDebug>
#include <QString>
#include <QStringList>

namespace base {

// A failure as a value: which part of the system it comes from (domain), a code
// within that domain, and a text for the user.
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QString localizedDescription);

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString& localizedDescription() const { return m_description; }

    // True when this error is `code` of `domain`.
    bool is(const QString& domain, int code) const { return m_domain == domain && m_code == code; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    QString m_domain;
    int m_code = 0;
    QString m_description;
};

QDebug operator<<(QDebug debug, const Error& error);

// `text` with every occurrence of each (non-empty) secret replaced by `placeholder`, longer
// secrets first, so that no part of one is left beside another: for texts from outside (a
// server's message) before they reach the user or a log.
QString withoutSecrets(QString text, QStringList secrets, const QString& placeholder);

// The error with its description treated so.
Error withoutSecrets(const Error& error, const QStringList& secrets, const QString& placeholder);

} // namespace base
