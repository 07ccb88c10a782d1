// A sheet of marker images on a map-coloured background, written as a PNG for a person to look
// at (under the build folder's test-output) and checked by a few pixels: the coloured photo
// markers in every direction, a few years, the grey markers and the clusters.
#include "MarkerTestSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>

using apptest::cluster;
using apptest::isWhite;
using apptest::photo;
using core::ShotDirection;
using uitest::near;

namespace {

constexpr qreal kScale = 2.0;
constexpr qreal kCell = 30;
const QColor kBackground(0xF2, 0xEF, 0xE6);

constexpr std::array kDirections{ShotDirection::unknown,   ShotDirection::north, ShotDirection::northEast,
                                 ShotDirection::east,      ShotDirection::eastSouth, ShotDirection::south,
                                 ShotDirection::southWest, ShotDirection::west,  ShotDirection::northWest};
constexpr std::array kYears{1775, 1850, 1900, 1913, 1950, 1990, 2015};
constexpr std::array<qint64, 5> kCounts{7, 100, 101, 1902, 15000};

class Sheet {
public:
    Sheet(qreal width, qreal height)
        : m_image(int(width * kScale), int(height * kScale), QImage::Format_ARGB32_Premultiplied)
    {
        m_image.setDevicePixelRatio(kScale);
        m_image.fill(kBackground);
    }

    // Draws the marker with its top-left corner at `origin` (points); returns its frame.
    QRectF place(const kit::Image& marker, QPointF origin)
    {
        const QRectF frame(origin, marker.size());
        QPainter painter(&m_image);
        painter.drawImage(frame, marker.displayBitmap());
        return frame;
    }

    QColor at(QPointF point) const { return m_image.pixelColor((point * kScale).toPoint()); }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

TEST(MarkerSheetTest, AllMarkersOnOneSheet)
{
    ui::Fonts::registerFonts();
    const auto service = apptest::makeService(kScale);
    Sheet sheet(kCell * 10, kCell * 4 + 40);

    QList<QRectF> coloured; // row 1: 1913 in every direction
    QList<QRectF> grey;     // row 3: the grey markers in every direction
    for (size_t i = 0; i < kDirections.size(); ++i) {
        const core::Photo p = photo(1913, 1913, kDirections[i]);
        coloured << sheet.place(service->photoMarkerImage(p), QPointF(10 + kCell * qreal(i), 10));
        grey << sheet.place(service->inactivePhotoMarkerImage(p), QPointF(10 + kCell * qreal(i), 10 + 2 * kCell));
    }
    QList<QRectF> years; // row 2: the year gradient, unknown direction
    for (size_t i = 0; i < kYears.size(); ++i) {
        years << sheet.place(service->photoMarkerImage(photo(kYears[i], kYears[i], ShotDirection::unknown)),
                             QPointF(10 + kCell * qreal(i), 10 + kCell));
    }
    QList<QRectF> clusters; // row 4
    qreal x = 10;
    for (const qint64 count : kCounts) {
        clusters << sheet.place(service->clusterMarkerImage(cluster(count)), QPointF(x, 10 + 3 * kCell));
        x = clusters.last().right() + 8;
    }

    const QString path = QDir(testsupport::outputDir()).filePath(QStringLiteral("map-markers.png"));
    EXPECT_TRUE(sheet.image().save(path)) << path.toStdString();

    const QColor middle(217, 128, 82);
    EXPECT_TRUE(near(sheet.at(coloured[0].center()), middle, 1)) << "unknown: a plain disc";
    EXPECT_TRUE(isWhite(sheet.at(coloured[1].center() + QPointF(0, -2)))) << "north points up";
    EXPECT_TRUE(isWhite(sheet.at(coloured[5].center() + QPointF(0, 2)))) << "south points down";
    EXPECT_TRUE(isWhite(sheet.at(coloured[7].center() + QPointF(-2, 0)))) << "west points left";
    EXPECT_TRUE(near(sheet.at(coloured[1].topLeft()), kBackground, 1)) << "the corners are transparent";
    EXPECT_TRUE(near(sheet.at(grey[0].center()), ui::Colors::lightGray(), 1));
    EXPECT_TRUE(isWhite(sheet.at(grey[1].center() + QPointF(0, -2))));
    EXPECT_TRUE(near(sheet.at(years.first().center()), ui::Colors::red(), 1));
    EXPECT_TRUE(near(sheet.at(years.last().center()), ui::Colors::yellow(), 1));

    // Clusters: a red disc up to 100; from 101 a red disc inside a brown ring that lets the map
    // show through.
    const auto blend = [](const QColor& over, const QColor& under) {
        const qreal a = over.alphaF();
        return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)),
                                float(over.greenF() * a + under.greenF() * (1 - a)),
                                float(over.blueF() * a + under.blueF() * (1 - a)));
    };
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        const QRectF frame = clusters[i];
        const bool ringed = kCounts[size_t(i)] >= 101;
        const QColor edge = sheet.at(QPointF(frame.center().x(), frame.top() + 5));
        const QColor expected = ringed ? blend(ui::Colors::translucentBrown(), kBackground) : ui::Colors::darkRed();
        EXPECT_TRUE(near(edge, expected, 3)) << kCounts[size_t(i)] << ": " << edge.name().toStdString();
        EXPECT_TRUE(near(sheet.at(frame.center() - QPointF(0, 8)), ui::Colors::darkRed(), 1)) << kCounts[size_t(i)];
    }
}

} // namespace
