#pragma once

#include <QDebug>
#include <QString>

namespace base {

// A failure as a value: which part of the system it comes from (domain), a code
// within that domain, and a text for the user.
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QString localizedDescription);

    const QString& domain() const { return domain_; }
    int code() const { return code_; }
    const QString& localizedDescription() const { return description_; }

    // True when this error is `code` of `domain`.
    bool is(const QString& domain, int code) const { return domain_ == domain && code_ == code; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    QString domain_;
    int code_ = 0;
    QString description_;
};

QDebug operator<<(QDebug debug, const Error& error);

} // namespace base
