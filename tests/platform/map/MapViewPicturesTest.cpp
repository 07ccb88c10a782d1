/*
 * Renders MapView into images at device pixel ratio 2 and checks their pixels. One test draws
 * point annotations with their own images over the built-in basemap. The other draws a raster
 * source served by a loopback server, with markers between it and a line layer. settledFrame
 * renders until the view reports a complete frame. pixelAt turns logical points from the view's
 * transform into device pixels.
 */
#include "MapTestSupport.h"
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "map/MapView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>

#include <gtest/gtest.h>

using map::LatLng;
using map::MapView;
using map::PointAnnotation;
using namespace std::chrono_literals;

namespace {

// A photo marker: a framed square of colour on a white card, 32 points at scale 2.
kit::Image photoMarker(QColor colour)
{
    // 64 pixels at scale 2 make 32 points. The card leaves a 2-pixel margin for its outline, and
    // the colour fills the middle 48 pixels, which the test expects to see at the marker's
    // coordinate.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    painter.fillRect(QRectF(8, 8, 48, 48), colour);
    return kit::Image(image, 2);
}

// A cluster marker: a yellow disc with a count, 40 points at scale 2.
kit::Image clusterMarker(int count)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(QColor(0xf5, 0xc5, 0x18));
    // The disc's radius is 36 pixels, 18 points, with its white ring at the edge; the test samples
    // 14 points left of centre, inside the yellow and clear of the ring and the count.
    painter.drawEllipse(QRectF(4, 4, 72, 72));
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(QRectF(0, 0, 80, 80), Qt::AlignCenter, QString::number(count));
    return kit::Image(image, 2);
}

// Paints until every tile of the view is drawn from its own image.
QImage settledFrame(MapView& view)
{
    // The frame is twice the view's size in pixels, and the ratio lets render work in the view's
    // points.
    QImage frame(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        view.render(&frame);
        if (view.lastFrameComplete())
            break;
        // Spinning the event loop lets finished tiles reach the view between attempts; 100
        // attempts of 50 ms bound the wait.
        testsupport::spin(50ms);
    }
    EXPECT_TRUE(view.lastFrameComplete()) << "the tiles never arrived";
    return frame;
}

QColor pixelAt(const QImage& frame, QPointF point)
{
    // Points are scaled by the frame's ratio and rounded to the nearest pixel.
    return frame.pixelColor((point * frame.devicePixelRatio()).toPoint());
}

TEST(MapViewPicturesTest, StPetersburgWithPhotoAndClusterMarkers)
{
    QStandardPaths::setTestModeEnabled(true);
    MapView view({.camera = {.center = LatLng{59.93, 30.31}, .zoom = 12}});
    view.resize(390, 844);
    auto photos = view.makePointAnnotationManager(QStringLiteral("photos"));
    auto clusters = view.makePointAnnotationManager(QStringLiteral("clusters"));
    const struct {
        LatLng at;
        QColor colour;
    } photoRows[] = {
        {{59.939, 30.316}, QColor(0xb0, 0x40, 0x30)},
        {{59.932, 30.296}, QColor(0x30, 0x70, 0xb0)},
        {{59.950, 30.317}, QColor(0x40, 0x90, 0x40)},
        {{59.918, 30.305}, QColor(0x80, 0x50, 0x90)},
    };
    std::vector<PointAnnotation> photoList;
    for (const auto& row : photoRows)
        photoList.push_back({.id = QString::number(photoList.size()), .coordinate = row.at,
                             .imageName = QStringLiteral("photo"), .image = photoMarker(row.colour)});
    photos->setAnnotations(photoList);
    // The second manager's markers are drawn from their images alone, without an imageName.
    clusters->setAnnotations({{.id = QStringLiteral("c1"), .coordinate = {59.912, 30.33}, .image = clusterMarker(42)},
                              {.id = QStringLiteral("c2"), .coordinate = {59.955, 30.292}, .image = clusterMarker(7)}});

    const QImage frame = settledFrame(view);
    ASSERT_TRUE(frame.save(QDir(testsupport::outputDir()).filePath("map-view-st-petersburg-z12.png")));
    for (const auto& row : photoRows) {
        const QColor seen = pixelAt(frame, view.transform().viewPoint(row.at));
        EXPECT_TRUE(maptest::near(seen, row.colour)) << maptest::describe(seen);
    }
    const QPointF cluster = view.transform().viewPoint({59.912, 30.33});
    const QColor rim = pixelAt(frame, cluster + QPointF(-14, 0));
    EXPECT_TRUE(maptest::near(rim, QColor(0xf5, 0xc5, 0x18))) << maptest::describe(rim);
    // Away from the markers: the basemap's land or water.
    const QColor gulf = pixelAt(frame, view.transform().viewPoint({59.925, 30.29}));
    // At this zoom the sampled point may fall on land or water, so either colour passes within 20
    // steps.
    EXPECT_TRUE(maptest::near(gulf, maptest::kSea, 20) || maptest::near(gulf, maptest::kLand, 20))
        << maptest::describe(gulf);
}

QByteArray tilePng(QColor colour, const QString& label)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(image.rect().adjusted(1, 1, -1, -1));
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST(MapViewPicturesTest, ARasterSourceFromALoopbackServer)
{
    QStandardPaths::setTestModeEnabled(true);
    testsupport::LoopbackServer server;
    // Level 2: sixteen tiles in a checkerboard of two colours.
    const QColor light(0xf0, 0xd0, 0x90), dark(0x90, 0xb0, 0xe0);
    // An odd x + y is dark and an even one light, so tile 0/0 is light and 1/0 dark.
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y)
            server.route(QStringLiteral("/t/2/%1/%2.png").arg(x).arg(y),
                         {.body = tilePng((x + y) % 2 ? dark : light, QStringLiteral("2/%1/%2").arg(x).arg(y))});
    }
    const QString styleFile = QDir(testsupport::outputDir()).filePath("map-view-raster-style.json");
    {
        QFile file(styleFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Tiles are fetched from the server's root plus t/{z}/{x}/{y}.png. With minzoom and
        // maxzoom both 2, only the level 2 tiles routed above are asked for, and the equator line
        // is drawn after the raster.
        file.write(QStringLiteral(R"({"version": 8,
            "sources": {"tiles": {"type": "raster", "tiles": ["%1t/{z}/{x}/{y}.png"], "tileSize": 256,
                                  "minzoom": 2, "maxzoom": 2, "attribution": "Loopback tiles"},
                        "equator": {"type": "geojson", "data": {"type": "LineString",
                                    "coordinates": [[-179, 0], [179, 0]]}}},
            "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
                       {"id": "raster", "type": "raster", "source": "tiles"},
                       {"id": "line", "type": "line", "source": "equator",
                        "layout": {"line-cap": "round", "line-join": "round"},
                        "paint": {"line-color": "#d02020", "line-width": 8}}]})")
                       .arg(server.url(QStringLiteral("/")).toString())
                       .toUtf8());
    }
    // At zoom 0 the 512-point view holds the whole world once.
    MapView view({.styleAddress = styleFile, .camera = {.center = LatLng{0, 0}, .zoom = 0}});
    view.resize(512, 512);
    EXPECT_EQ(view.style()->attributions(), QStringList{QStringLiteral("Loopback tiles")});
    // Markers placed above the raster layer lie under the line drawn after it.
    auto markers = view.makePointAnnotationManager(QStringLiteral("under-the-line"), QStringLiteral("raster"));
    QImage disc(48, 48, QImage::Format_ARGB32_Premultiplied);
    disc.fill(QColor(0x20, 0xa0, 0x40));
    // The disc is 48 pixels at scale 2, 24 points. Longitude -90 on the equator lands at x 128, a
    // quarter of the 512 width, and y 256.
    markers->setAnnotations({{.id = QStringLiteral("m"), .coordinate = {0, -90}, .image = kit::Image(disc, 2)}});
    const QImage frame = settledFrame(view);
    ASSERT_TRUE(frame.save(QDir(testsupport::outputDir()).filePath("map-view-raster-source.png")));
    const QPointF marker(128, 256);
    // The line is 8 points wide and covers the disc's centre; 9 points below lies past the line's
    // half-width of 4 but inside the disc's 12-point radius.
    EXPECT_TRUE(maptest::near(pixelAt(frame, marker), QColor(0xd0, 0x20, 0x20))) << "the line covers the marker";
    EXPECT_TRUE(maptest::near(pixelAt(frame, marker + QPointF(0, 9)), QColor(0x20, 0xa0, 0x40)))
        << maptest::describe(pixelAt(frame, marker + QPointF(0, 9)));
    // At zoom 0 the 512-point view shows the whole world: tile (x, y) covers 128 points.
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Sampling 30 points into each 128-point tile avoids the tile's border, its centred
            // label and the equator line at y 256; the nearest sample row, y 286, is 30 points
            // away from it.
            const QColor seen = pixelAt(frame, QPointF(x * 128 + 30, y * 128 + 30));
            EXPECT_TRUE(maptest::near(seen, (x + y) % 2 ? dark : light)) << x << "," << y << " " << maptest::describe(seen);
        }
    }
}

} // namespace
