/*
 * Checks map::clipRing and map::clipLine against the square from (0,0) to (10,10). A ring comes
 * back as one ring, possibly empty, and a line comes back as the list of its pieces that lie
 * inside the square.
 */
#include "map/Clipping.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ClippingTest, RingsAreCutToTheRectangleAsOneRing)
{
    const QRectF box(QPointF(0, 0), QPointF(10, 10));
    struct Row {
        const char* name;
        std::vector<QPointF> ring;
        std::vector<QPointF> expected;
    };
    const Row rows[] = {
        {"inside", {{1, 1}, {9, 1}, {9, 9}}, {{1, 1}, {9, 1}, {9, 9}}},
        {"outside", {{20, 20}, {30, 20}, {30, 30}}, {}},
        {"half out to the right", {{5, 2}, {15, 2}, {15, 8}, {5, 8}}, {{10, 8}, {5, 8}, {5, 2}, {10, 2}}},
        {"around the box", {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}},
    };
    // clipped and scratch are reused across all rows. Each row's expectation can therefore hold
    // only if clipRing replaces the contents of clipped on every call instead of appending to
    // them.
    std::vector<QPointF> clipped;
    std::vector<QPointF> scratch;
    for (const Row& row : rows) {
        map::clipRing(row.ring, box, clipped, scratch);
        // A ring may start anywhere: compare from the expected first point on.
        if (!row.expected.empty()) {
            const auto start = std::find(clipped.begin(), clipped.end(), row.expected.front());
            // If the expected first point is absent, clipped is left as it is and the comparison
            // below reports the difference.
            if (start != clipped.end())
                std::rotate(clipped.begin(), start, clipped.end());
        }
        EXPECT_EQ(clipped, row.expected) << row.name;
    }
}

TEST(ClippingTest, LinesAreCutIntoThePiecesInsideTheRectangle)
{
    const QRectF box(QPointF(0, 0), QPointF(10, 10));
    using Pieces = std::vector<std::vector<QPointF>>;
    struct Row {
        const char* name;
        std::vector<QPointF> line;
        Pieces expected;
    };
    // In 'leaving and coming back', the line crosses y=10 at x=5 going out and at x=8 coming in.
    // It therefore yields two pieces, each cut at the point where it crosses the box edge.
    const Row rows[] = {
        {"inside", {{1, 1}, {2, 2}, {3, 1}}, {{{1, 1}, {2, 2}, {3, 1}}}},
        {"outside", {{20, 0}, {30, 0}}, {}},
        {"leaving and coming back", {{-5, 5}, {5, 5}, {5, 15}, {8, 15}, {8, 5}, {15, 5}},
         {{{0, 5}, {5, 5}, {5, 10}}, {{8, 10}, {8, 5}, {10, 5}}}},
        {"crossing in one segment", {{-5, 5}, {15, 5}}, {{{0, 5}, {10, 5}}}},
        {"along an edge", {{0, -5}, {0, 15}}, {{{0, 0}, {0, 10}}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(map::clipLine(row.line, box), row.expected) << row.name;
}
