#pragma once

#include <QtGlobal>

namespace ui {

// A closed range of whole numbers (years): lowerBound ... upperBound, lowerBound <= upperBound.
struct ClosedRange {
    qint64 lowerBound = 0;
    qint64 upperBound = 0;

    friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

} // namespace ui
