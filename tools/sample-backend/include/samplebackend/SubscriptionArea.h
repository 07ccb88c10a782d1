#pragma once

#include "samplebackend/Dataset.h"
#include "samplebackend/Polygon.h"

#include <QString>

#include <optional>
#include <vector>

namespace samplebackend {

// The area and years a subscription watches, read from its params text (the archive's params
// text, whose "z" may lie beyond the archive's own zoom range).
struct SubscriptionArea {
    Polygon polygon{{}};
    int year = 0;
    int year2 = 0;

    static std::optional<SubscriptionArea> parse(const QString& paramsText);

    std::vector<const ArchivePhoto*> photos(const Dataset& dataset) const { return dataset.find(polygon, year, year2); }
};

} // namespace samplebackend
