#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Takes the messages Qt's logging (qDebug, qWarning...) writes while it lives, from any thread,
// instead of standard error; the handler before it comes back at its end. One at a time.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList lines() const;
    // How many lines contain `text`; those of them written on another thread than the main one.
    int count(const QString& text) const;
    int countOffMainThread(const QString& text) const;
};

} // namespace testsupport
