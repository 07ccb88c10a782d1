/*
 * Stores the boxes of each cell as linked lists kept in vectors: a cell's head indexes m_entries,
 * and each entry names a box and the next entry of the same cell. insert pushes one entry per
 * covered cell onto the front of that cell's list, so a box spanning several cells is listed in
 * each and hits may test it more than once. The cell size is at least 1 and the grid at least one
 * cell.
 */
#include "CollisionGrid.h"

#include <algorithm>
#include <cmath>

namespace map {

CollisionGrid::CollisionGrid(const QRectF& area, qreal cellSize)
    : m_area(area), m_cellSize(std::max<qreal>(cellSize, 1)),
      m_columns(std::max(1, int(std::ceil(area.width() / m_cellSize)))),
      m_rows(std::max(1, int(std::ceil(area.height() / m_cellSize)))), m_heads(std::size_t(m_columns * m_rows), -1)
{
}

CollisionGrid::CellRange CollisionGrid::cellsOf(const QRectF& box) const
{
    const auto column = [this](qreal x) {
        // Clamping files a box outside the area under the edge cells, so it is still found there.
        return std::clamp(int(std::floor((x - m_area.left()) / m_cellSize)), 0, m_columns - 1);
    };
    const auto row = [this](qreal y) {
        return std::clamp(int(std::floor((y - m_area.top()) / m_cellSize)), 0, m_rows - 1);
    };
    return {column(box.left()), row(box.top()), column(box.right()), row(box.bottom())};
}

static bool overlaps(const QRectF& a, const QRectF& b)
{
    // Strict comparisons: boxes that only share an edge or a corner do not overlap.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool CollisionGrid::hits(const QRectF& box) const
{
    const CellRange cells = cellsOf(box);
    for (int y = cells.top; y <= cells.bottom; ++y) {
        for (int x = cells.left; x <= cells.right; ++x) {
            for (int e = m_heads[std::size_t(y * m_columns + x)]; e >= 0; e = m_entries[std::size_t(e)].next) {
                if (overlaps(m_boxes[std::size_t(m_entries[std::size_t(e)].box)], box))
                    return true;
            }
        }
    }
    return false;
}

void CollisionGrid::insert(const QRectF& box)
{
    const int index = int(m_boxes.size());
    m_boxes.push_back(box);
    const CellRange cells = cellsOf(box);
    for (int y = cells.top; y <= cells.bottom; ++y) {
        for (int x = cells.left; x <= cells.right; ++x) {
            int& head = m_heads[std::size_t(y * m_columns + x)];
            m_entries.push_back({index, head});
            head = int(m_entries.size()) - 1;
        }
    }
}

} // namespace map
