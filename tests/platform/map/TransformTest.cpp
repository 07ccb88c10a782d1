/*
 * Tests Transform, which projects coordinates onto a Mercator world of 512 × 2^zoom points and
 * maps that world into a view with bearing and padding. The tests check projection against known
 * points, and check that project/unproject and viewPoint/coordinate round-trip. They also cover
 * the coordinate bounds of a view rectangle and how setCamera keeps or clamps each field. Finally
 * they check that camera() fits a set of coordinates inside insets. Each row builds a fresh
 * Transform from a view size and CameraOptions, so no state carries over between rows.
 */
#include "map/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using map::CameraOptions;
using map::EdgeInsets;
using map::LatLng;
using map::Transform;

namespace {

// This is the latitude where the square Mercator world ends. At zoom 0, (kMaxLat, 180) projects to
// the corner (512, 0).
constexpr double kMaxLat = 85.051128779806592;

// The optional camera fields are filled in the order centre, padding, zoom and bearing, with pitch
// left unset.
Transform makeTransform(QSizeF size, LatLng center, double zoom, double bearing = 0, EdgeInsets padding = {})
{
    return Transform(size, CameraOptions{center, padding, zoom, bearing, std::nullopt});
}

} // namespace

TEST(TransformTest, ProjectsOntoTheWorldOf512TimesTwoToTheZoom)
{
    struct Row {
        const char* name;
        double zoom;
        LatLng coordinate;
        QPointF world;
    };
    // x is (longitude + 180) / 360 × 512 × 2^zoom. For St Petersburg at zoom 3, that is 210.3141 /
    // 360 × 4096 = 2392.907.
    const Row rows[] = {
        {"origin at zoom 0", 0, {0, 0}, {256, 256}},
        {"antimeridian west", 0, {0, -180}, {0, 256}},
        {"north-east corner", 0, {kMaxLat, 180}, {512, 0}},
        {"zoom 1 east", 1, {0, 90}, {768, 512}},
        {"zoom 2 south-west corner", 2, {-kMaxLat, -180}, {0, 2048}},
        {"latitude 90 clamps to the edge", 0, {90, 0}, {256, 0}},
        {"St Petersburg at zoom 3", 3, {59.9386, 30.3141}, {2392.907093, 1190.872825}},
    };
    for (const auto& row : rows) {
        // The transform's own centre and view size do not affect project, so one fixed camera
        // serves every zoom.
        const auto transform = makeTransform({100, 100}, {0, 0}, row.zoom);
        const QPointF world = transform.project(row.coordinate);
        EXPECT_NEAR(world.x(), row.world.x(), 1e-5) << row.name;
        EXPECT_NEAR(world.y(), row.world.y(), 1e-5) << row.name;
        const LatLng back = transform.unproject(world);
        // Latitude 90 comes back as kMaxLat, so the round trip is compared against the clamped
        // latitude.
        EXPECT_NEAR(back.latitude, std::clamp(row.coordinate.latitude, -kMaxLat, kMaxLat), 1e-9) << row.name;
        EXPECT_NEAR(back.longitude, row.coordinate.longitude, 1e-9) << row.name;
    }
}

TEST(TransformTest, BearingTurnsTheMapClockwiseFromNorth)
{
    struct Row {
        double bearing;
        QPointF worldOffset; // from the centre, in world points
        QPointF viewOffset;  // from the centre point
    };
    // At bearing 90 a point 100 east shows 100 points up, and a point 100 south shows 100 points
    // right. At bearing 45, east becomes 100 × (cos 45°, −sin 45°).
    const Row rows[] = {
        {0, {100, 0}, {100, 0}},    {90, {100, 0}, {0, -100}}, {180, {100, 0}, {-100, 0}},
        {-90, {100, 0}, {0, 100}},  {90, {0, 100}, {100, 0}},  {45, {100, 0}, {70.710678, -70.710678}},
    };
    const LatLng center{59.93, 30.31};
    for (const auto& row : rows) {
        const auto transform = makeTransform({400, 300}, center, 12, row.bearing, {10, 20, 30, 40});
        const LatLng coordinate = transform.unproject(transform.project(center) + row.worldOffset);
        const QPointF view = transform.viewPoint(coordinate) - transform.centerPoint();
        EXPECT_NEAR(view.x(), row.viewOffset.x(), 1e-6) << "bearing " << row.bearing;
        EXPECT_NEAR(view.y(), row.viewOffset.y(), 1e-6) << "bearing " << row.bearing;
        const LatLng back = transform.coordinate(transform.viewPoint(coordinate));
        EXPECT_NEAR(back.latitude, coordinate.latitude, 1e-9) << "bearing " << row.bearing;
        EXPECT_NEAR(back.longitude, coordinate.longitude, 1e-9) << "bearing " << row.bearing;
        // The worldToView matrix must agree with viewPoint, so callers may use either one.
        const QPointF mapped = transform.worldToView().map(transform.project(coordinate));
        EXPECT_NEAR(mapped.x(), transform.viewPoint(coordinate).x(), 1e-6) << "bearing " << row.bearing;
        EXPECT_NEAR(mapped.y(), transform.viewPoint(coordinate).y(), 1e-6) << "bearing " << row.bearing;
    }
}

TEST(TransformTest, PaddingMovesTheCentrePoint)
{
    const auto transform = makeTransform({400, 300}, {10, 20}, 5, 0, {10, 20, 30, 40});
    // The insets are in the order top, left, bottom, right. The centre is the middle of the room
    // they leave: (20 + 340 / 2, 10 + 260 / 2) = (190, 140).
    EXPECT_EQ(transform.centerPoint(), QPointF(20 + (400 - 60) / 2.0, 10 + (300 - 40) / 2.0));
    const LatLng atCentre = transform.coordinate(transform.centerPoint());
    EXPECT_NEAR(atCentre.latitude, 10, 1e-9);
    EXPECT_NEAR(atCentre.longitude, 20, 1e-9);
}

TEST(TransformTest, CoordinateBoundsOfAViewRectangle)
{
    struct Row {
        const char* name;
        QSizeF size;
        LatLng center;
        double zoom;
        double bearing;
        LatLng southwest;
        LatLng northeast;
    };
    // At zoom 1 the world is 1024 points wide, so 256 points span 90 degrees of longitude. Across
    // the antimeridian the bounds stay continuous, running from 134 to 224 rather than wrapping.
    // When the view is wider than the world, longitude is held to −180..180.
    const Row rows[] = {
        {"whole world", {512, 512}, {0, 0}, 0, 0, {-kMaxLat, -180}, {kMaxLat, 180}},
        {"quarter at zoom 1", {256, 256}, {0, 0}, 1, 0, {-40.979898, -45}, {40.979898, 45}},
        {"turned a quarter", {200, 100}, {0, 0}, 1, 90, {-33.137551, -17.578125}, {33.137551, 17.578125}},
        {"across the antimeridian", {256, 256}, {0, 179}, 1, 0, {-40.979898, 134}, {40.979898, 224}},
        {"wider than the world", {2000, 100}, {0, 0}, 0, 0, {-33.137551, -180}, {33.137551, 180}},
    };
    for (const auto& row : rows) {
        const auto transform = makeTransform(row.size, row.center, row.zoom, row.bearing);
        const auto bounds = transform.coordinateBounds(QRectF(QPointF(0, 0), row.size));
        const double tolerance = 1e-5;
        EXPECT_NEAR(bounds.southwest.latitude, row.southwest.latitude, tolerance) << row.name;
        EXPECT_NEAR(bounds.southwest.longitude, row.southwest.longitude, tolerance) << row.name;
        EXPECT_NEAR(bounds.northeast.latitude, row.northeast.latitude, tolerance) << row.name;
        EXPECT_NEAR(bounds.northeast.longitude, row.northeast.longitude, tolerance) << row.name;
        EXPECT_EQ(bounds.northwest(), (LatLng{bounds.northeast.latitude, bounds.southwest.longitude})) << row.name;
        EXPECT_EQ(bounds.southeast(), (LatLng{bounds.southwest.latitude, bounds.northeast.longitude})) << row.name;
    }
}

TEST(TransformTest, SetCameraKeepsAbsentFieldsAndClampsTheRest)
{
    struct Row {
        const char* name;
        CameraOptions options;
        map::CameraState expected;
    };
    // The fields are centre, padding, zoom, bearing and pitch.
    const map::CameraState start{{10, 20}, {1, 2, 3, 4}, 5, 30, 0};
    // Zoom is clamped to 0..22 and latitude to kMaxLat. Longitude and bearing wrap, so 190 becomes
    // −170 and 270 becomes −90. Pitch stays 0. A NaN or infinite value leaves that field
    // unchanged.
    const Row rows[] = {
        {"nothing set", {}, start},
        {"zoom only", {.zoom = 7.5}, {{10, 20}, {1, 2, 3, 4}, 7.5, 30, 0}},
        {"centre only", {.center = LatLng{-5, 6}}, {{-5, 6}, {1, 2, 3, 4}, 5, 30, 0}},
        {"zoom above 22", {.zoom = 30}, {{10, 20}, {1, 2, 3, 4}, 22, 30, 0}},
        {"zoom below 0", {.zoom = -3}, {{10, 20}, {1, 2, 3, 4}, 0, 30, 0}},
        {"latitude beyond Mercator", {.center = LatLng{89, 20}}, {{kMaxLat, 20}, {1, 2, 3, 4}, 5, 30, 0}},
        {"longitude wraps", {.center = LatLng{10, 190}}, {{10, -170}, {1, 2, 3, 4}, 5, 30, 0}},
        {"bearing wraps", {.bearing = 270}, {{10, 20}, {1, 2, 3, 4}, 5, -90, 0}},
        {"pitch stays 0", {.pitch = 60}, start},
        {"padding", {.padding = EdgeInsets{0, 0, 0, 0}}, {{10, 20}, {}, 5, 30, 0}},
        {"not a number is ignored", {.center = LatLng{NAN, 1}, .zoom = NAN, .bearing = INFINITY}, start},
    };
    for (const auto& row : rows) {
        Transform transform({400, 300}, {start.center, start.padding, start.zoom, start.bearing, start.pitch});
        transform.setCamera(row.options);
        const auto state = transform.cameraState();
        EXPECT_NEAR(state.center.latitude, row.expected.center.latitude, 1e-9) << row.name;
        EXPECT_NEAR(state.center.longitude, row.expected.center.longitude, 1e-9) << row.name;
        EXPECT_EQ(state.padding, row.expected.padding) << row.name;
        EXPECT_DOUBLE_EQ(state.zoom, row.expected.zoom) << row.name;
        EXPECT_DOUBLE_EQ(state.bearing, row.expected.bearing) << row.name;
        EXPECT_EQ(state.pitch, 0) << row.name;
    }
}

TEST(TransformTest, CameraForCoordinatesShowsThemAllInsideTheInsets)
{
    struct Row {
        const char* name;
        std::vector<LatLng> coordinates;
        EdgeInsets insets;
        double bearing;
        double zoom; // expected, or NAN to check only the fit
    };
    // The zoom is given exactly only for the first two rows. The others are checked only by where
    // their coordinates land in the view.
    const Row rows[] = {
        {"box around the origin", {{-10, -10}, {10, 10}}, {}, 0, 3.806419228683243},
        {"taller insets", {{-10, -10}, {10, 10}}, {50, 0, 50, 0}, 0, 3.391381729404399},
        {"turned", {{59.8, 30.1}, {60.1, 30.6}, {59.9, 30.2}}, {20, 10, 40, 30}, 90, NAN},
        {"turned 30 degrees", {{-33.9, 151.2}, {-37.8, 144.9}, {-27.5, 153.0}}, {0, 0, 0, 0}, 30, NAN},
        {"a place viewport", {{59.7, 29.4}, {60.2, 30.8}}, {}, 0, NAN},
    };
    for (const auto& row : rows) {
        Transform transform({400, 400}, {.zoom = 1});
        // The last argument is the pitch, which is 0 in every row.
        const auto camera = transform.camera(row.coordinates, row.insets, row.bearing, 0);
        ASSERT_TRUE(camera.center && camera.zoom && camera.bearing) << row.name;
        if (!std::isnan(row.zoom)) {
            EXPECT_NEAR(*camera.zoom, row.zoom, 1e-9) << row.name;
        }
        transform.setCamera(camera);
        // The room is the part of the 400 × 400 view left inside the insets, with left and top as
        // its origin.
        const QRectF room(row.insets.left, row.insets.top, 400 - row.insets.left - row.insets.right,
                          400 - row.insets.top - row.insets.bottom);
        QRectF shown;
        for (const auto& coordinate : row.coordinates) {
            const QPointF point = transform.viewPoint(coordinate);
            EXPECT_TRUE(room.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(point)) << row.name;
            // Each point gets a tiny size because QRectF::united ignores null rectangles, and a
            // zero-sized point rectangle would never widen the box.
            shown = shown.isNull() ? QRectF(point, QSizeF(1e-9, 1e-9)) : shown.united(QRectF(point, QSizeF(1e-9, 1e-9)));
        }
        // The coordinates fill the room in one direction and are centred in both.
        EXPECT_TRUE(std::abs(shown.width() - room.width()) < 1e-3 || std::abs(shown.height() - room.height()) < 1e-3)
            << row.name;
        EXPECT_NEAR(shown.center().x(), room.center().x(), 1e-3) << row.name;
        EXPECT_NEAR(shown.center().y(), room.center().y(), 1e-3) << row.name;
    }
}

TEST(TransformTest, CameraForNoneOrOneCoordinate)
{
    const Transform transform({400, 400});
    // With no coordinates there is nothing to fit, so every field of the returned options is
    // empty.
    EXPECT_EQ(transform.camera({}, {}, 0, 0), CameraOptions{});
    const LatLng one[] = {{59.9, 30.3}};
    const auto camera = transform.camera(one, {}, 0, 0);
    ASSERT_TRUE(camera.center && camera.zoom);
    EXPECT_NEAR(camera.center->latitude, 59.9, 1e-9);
    // A single coordinate has no extent, so the camera centres on it at the maximum zoom.
    EXPECT_EQ(*camera.zoom, Transform::kMaxZoom);
    const Transform cramped({100, 100});
    // Insets of 60 top and 60 bottom exceed the 100-point height, which leaves no room, so no zoom
    // is returned.
    EXPECT_FALSE(cramped.camera(one, {60, 0, 60, 0}, 0, 0).zoom.has_value());
}
