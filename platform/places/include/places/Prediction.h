#pragma once

#include <QString>
#include <QStringList>

namespace places {

// One autocomplete suggestion for typed text.
struct Prediction {
    QString placeId;
    QString fullText;      // "Palace Square, Saint Petersburg, Russia"
    QString primaryText;   // "Palace Square"
    QString secondaryText; // "Saint Petersburg, Russia"; may be empty
    QStringList types;

    friend bool operator==(const Prediction&, const Prediction&) = default;
};

} // namespace places
