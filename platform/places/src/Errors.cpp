/*
 * Builds the errors of the places domain. Each code gets a translated text. A service failure
 * shows the service's own message, trimmed, when it has one.
 */
#include "places/Errors.h"

#include <QCoreApplication>

namespace places {

base::Error Errors::make(Code code, const QString& serviceMessage)
{
    QString text;
    switch (code) {
    case invalidRequest:
        text = QCoreApplication::translate("places", "The search request is not valid.");
        break;
    case invalidReply:
        text = QCoreApplication::translate("places", "The service sent a reply that could not be read.");
        break;
    case serviceFailure:
        // A message of only whitespace counts as none, so the generic text is used.
        text = serviceMessage.trimmed().isEmpty()
            ? QCoreApplication::translate("places", "The service could not complete the request.")
            : serviceMessage.trimmed();
        break;
    }
    return base::Error(kDomain, code, text);
}

} // namespace places
