#pragma once

#include "samplebackend/ArchivePhoto.h"
#include "samplebackend/Polygon.h"

#include <QHash>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace samplebackend {

// The archive's photos with a grid index over their places and an index by file name.
// Read-only after construction, so any number of threads may query it.
class Dataset {
public:
    static constexpr int defaultPhotoCount = 30000;

    // Generates `photoCount` photos (see generatePhotos).
    explicit Dataset(int photoCount = defaultPhotoCount);
    explicit Dataset(std::vector<ArchivePhoto> photos);

    const std::vector<ArchivePhoto>& photos() const { return m_photos; }

    // The photo with this file name, or nullptr.
    const ArchivePhoto* findByFile(const QString& file) const;

    // Photos inside `polygon` whose years overlap [yearFrom, yearTo], in ascending cid
    // order. Longitudes of the polygon may run past ±180: a photo matches when it, or
    // its copy one turn east or west, lies inside.
    std::vector<const ArchivePhoto*> find(const Polygon& polygon, int yearFrom, int yearTo) const;

private:
    void buildIndex();
    void collectInBox(const GeoBox& box, std::vector<std::uint32_t>& out) const;

    std::vector<ArchivePhoto> m_photos;
    QHash<QString, std::uint32_t> m_byFile;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> m_buckets;
};

} // namespace samplebackend
