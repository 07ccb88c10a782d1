/*
 * Each token is a random UUID without braces, so it passes isSafeIdentifier.
 */
#include "places/SessionToken.h"

#include <QUuid>

namespace places {

QString makeSessionToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace places
