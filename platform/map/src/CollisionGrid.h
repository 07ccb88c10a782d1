#pragma once

#include <QRectF>

#include <vector>

namespace map {

// The boxes placed so far in one area, indexed by a grid of square cells so that asking whether
// a new box hits any of them looks only at the boxes of the cells it covers. Boxes that touch
// only along an edge do not hit each other.
class CollisionGrid {
public:
    CollisionGrid(const QRectF& area, qreal cellSize);

    bool hits(const QRectF& box) const;
    void insert(const QRectF& box);

private:
    struct CellRange {
        int left, top, right, bottom;
    };
    CellRange cellsOf(const QRectF& box) const;

    QRectF m_area;
    qreal m_cellSize;
    int m_columns;
    int m_rows;
    std::vector<QRectF> m_boxes;
    // Per cell, the first entry of its list; entries chain the boxes of a cell.
    std::vector<int> m_heads;
    struct Entry {
        int box;
        int next;
    };
    std::vector<Entry> m_entries;
};

} // namespace map
