/*
 * Holds a fixed set of archive photos sorted by cid and answers lookups by file name and by
 * polygon plus year range. Construction sorts the photos, then buildIndex records each photo's
 * array position both in a file map and in a grid of 0.02-degree buckets keyed by row and column.
 * find takes the polygon's bounding box, gathers candidates from the grid through collectInBox,
 * and keeps the ones the polygon and years accept. Every stored index and returned pointer refers
 * into m_photos, so that vector must not change after buildIndex.
 */
#include "samplebackend/Dataset.h"

#include "samplebackend/DatasetGenerator.h"

#include <algorithm>
#include <cmath>

namespace samplebackend {

namespace {

constexpr double bucketDegrees = 0.02;
// There is one column and one row more than the full buckets, so an edge value has a slot; column
// and row still cap at the last index.
constexpr std::int64_t columns = static_cast<std::int64_t>(360.0 / bucketDegrees) + 1;
constexpr std::int64_t rows = static_cast<std::int64_t>(180.0 / bucketDegrees) + 1;

std::int64_t column(double lng)
{
    const double clamped = std::clamp(lng, -180.0, 180.0);
    // Example: lng 30.3141 gives 210.3141 / 0.02 = 10515.7, which truncates to column 10515; lng
    // 180 lands on the last column.
    return std::min(static_cast<std::int64_t>((clamped + 180.0) / bucketDegrees), columns - 1);
}

std::int64_t row(double lat)
{
    const double clamped = std::clamp(lat, -90.0, 90.0);
    return std::min(static_cast<std::int64_t>((clamped + 90.0) / bucketDegrees), rows - 1);
}

std::int64_t bucketKey(std::int64_t col, std::int64_t rw)
{
    // Each cell gets its own key because col is always below columns; collectInBox splits keys
    // back apart with % and /.
    return rw * columns + col;
}

} // namespace

Dataset::Dataset(int photoCount) : Dataset(generatePhotos(photoCount)) {}

Dataset::Dataset(std::vector<ArchivePhoto> photos) : m_photos(std::move(photos))
{
    // The sort has to come before buildIndex, which stores positions in this order.
    std::sort(m_photos.begin(), m_photos.end(), [](const auto& a, const auto& b) { return a.cid < b.cid; });
    buildIndex();
}

void Dataset::buildIndex()
{
    for (std::uint32_t i = 0; i < m_photos.size(); ++i) {
        const ArchivePhoto& photo = m_photos[i];
        m_byFile.insert(photo.file, i);
        m_buckets[bucketKey(column(photo.lng), row(photo.lat))].push_back(i);
    }
}

const ArchivePhoto* Dataset::findByFile(const QString& file) const
{
    const auto it = m_byFile.constFind(file);
    return it == m_byFile.constEnd() ? nullptr : &m_photos[*it];
}

void Dataset::collectInBox(const GeoBox& box, std::vector<std::uint32_t>& out) const
{
    // A box lying wholly outside the world touches no bucket; without this check, clamping would
    // pull it onto the edge column or row.
    if (box.minLng > 180.0 || box.maxLng < -180.0 || box.minLat > 90.0 || box.maxLat < -90.0)
        return;
    const std::int64_t col0 = column(box.minLng), col1 = column(box.maxLng);
    const std::int64_t row0 = row(box.minLat), row1 = row(box.maxLat);
    auto take = [&](const std::vector<std::uint32_t>& bucket) {
        for (std::uint32_t index : bucket)
            if (box.contains(m_photos[index].lng, m_photos[index].lat))
                out.push_back(index);
    };
    const std::int64_t cellCount = (col1 - col0 + 1) * (row1 - row0 + 1);
    // Example: a box over the whole world spans over a hundred million cells, far more than the
    // filled buckets.
    if (cellCount > static_cast<std::int64_t>(m_buckets.size())) {
        // A wide box: walking the filled buckets is cheaper than walking the cells.
        for (const auto& [key, bucket] : m_buckets) {
            const std::int64_t col = key % columns, rw = key / columns;
            if (col >= col0 && col <= col1 && rw >= row0 && rw <= row1)
                take(bucket);
        }
        return;
    }
    for (std::int64_t rw = row0; rw <= row1; ++rw)
        for (std::int64_t col = col0; col <= col1; ++col)
            if (const auto it = m_buckets.find(bucketKey(col, rw)); it != m_buckets.end())
                take(it->second);
}

std::vector<const ArchivePhoto*> Dataset::find(const Polygon& polygon, int yearFrom, int yearTo) const
{
    const GeoBox& box = polygon.boundingBox();
    std::vector<std::uint32_t> matches;
    // The photo's own longitude, then its copies one turn east and west.
    for (const double shift : {0.0, 360.0, -360.0}) {
        std::vector<std::uint32_t> candidates;
        // For shift 360, a box of 175..185 becomes -185..-175, which catches a photo at -178; the
        // polygon then tests that photo as 182.
        collectInBox({box.minLng - shift, box.minLat, box.maxLng - shift, box.maxLat}, candidates);
        for (std::uint32_t index : candidates) {
            const ArchivePhoto& photo = m_photos[index];
            // Keeps photos whose year span year..year2 overlaps yearFrom..yearTo, so 1900–1910
            // matches a query for 1905–1920.
            if (photo.year <= yearTo && photo.year2 >= yearFrom && polygon.contains(photo.lng + shift, photo.lat))
                matches.push_back(index);
        }
    }
    // Merges the results of the three shifts into array order, which is cid order, and drops an
    // index that matched under more than one shift.
    std::sort(matches.begin(), matches.end());
    matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    std::vector<const ArchivePhoto*> result;
    result.reserve(matches.size());
    for (std::uint32_t index : matches)
        result.push_back(&m_photos[index]);
    return result;
}

} // namespace samplebackend
