#include "ZoomImageViewFixture.h"

#include "TestSupport.h"

#include "kit/ProgressView.h"

#include <QDir>

namespace {

QImage render(QWidget* view, const QString& name)
{
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(testsupport::outputDir()).filePath(name);
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return picture;
}

const QColor nearBlack(0x18, 0x1E, 0x24);
const QColor darkRed(0xD0, 0x2B, 0x29);

} // namespace

TEST_F(ZoomImageViewTest, PicturesWhileLoadingAndLoaded)
{
    view->setUrl(server.url("/slow.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const float progress = view->progressBar()->progress();
        return progress > 0.3f && progress < 0.9f;
    }));
    const float progress = view->progressBar()->progress();
    const QImage loading = render(view.get(), "zoom-image-loading.png");
    ASSERT_EQ(loading.size(), QSize(375, 600) * view->devicePixelRatio());
    const int filledTo = int(375 * progress);
    EXPECT_EQ(loading.pixelColor(2, 1), darkRed) << "the bar fills from the leading edge";
    EXPECT_EQ(loading.pixelColor(filledTo - 3, 1), darkRed);
    EXPECT_EQ(loading.pixelColor(372, 1), nearBlack) << "the rest of the bar is clear";
    EXPECT_EQ(loading.pixelColor(187, 5), nearBlack) << "the bar is 3 points high";
    EXPECT_EQ(loading.pixelColor(40, 500), nearBlack);
    // The white spinner in the middle: some light pixels within 10 points of the centre.
    int light = 0;
    for (int y = 290; y < 310; ++y)
        for (int x = 177; x < 197; ++x)
            light += loading.pixelColor(x, y).lightness() > 160;
    EXPECT_GT(light, 10);

    ASSERT_TRUE(testsupport::waitUntil([&] { return didLoadCount == 1; }));
    const QImage loaded = render(view.get(), "zoom-image-loaded.png");
    // 1000 x 760 fitted into 375 x 600: the image spans y 157.5 to 442.5, black above and below.
    EXPECT_EQ(loaded.pixelColor(187, 100), nearBlack);
    EXPECT_EQ(loaded.pixelColor(187, 500), nearBlack);
    EXPECT_EQ(loaded.pixelColor(2, 1), nearBlack) << "the bar is hidden";
    EXPECT_EQ(loaded.pixelColor(300, 400), QColor(Qt::blue));
    EXPECT_EQ(loaded.pixelColor(60, 200), QColor(Qt::white)) << "the white quarter at the top-left";
    // The crop took the bottom 5 %: the image starts at y 157.5 (150 uncropped), and the white
    // quarter (400 of 760 rows) reaches y 307.5 (300 uncropped).
    EXPECT_EQ(loaded.pixelColor(187, 154), nearBlack);
    EXPECT_EQ(loaded.pixelColor(60, 304), QColor(Qt::white));
    EXPECT_EQ(loaded.pixelColor(60, 311), QColor(Qt::blue));
    EXPECT_EQ(loaded.pixelColor(195, 300), QColor(Qt::blue)) << "the spinner is gone";
}
