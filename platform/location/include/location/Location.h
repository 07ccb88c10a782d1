#pragma once

#include <QDateTime>

namespace location {

// One fix. Accuracy, course and speed are negative when unknown; altitude is 0 when unknown.
struct Location {
    double latitude = 0;           // degrees
    double longitude = 0;          // degrees
    double altitude = 0;           // metres
    double horizontalAccuracy = -1; // metres
    QDateTime timestamp;
    double course = -1;            // degrees from true north
    double speed = -1;             // metres per second

    friend bool operator==(const Location&, const Location&) = default;
};

} // namespace location
