/*
 * Tests FavoritesPhotoCell inside a real collection view fed by a diffable data source, with a
 * loopback HTTP server supplying the previews. Each fixture instance clears the shared image
 * manager's memory and disk caches, registers the server routes and builds a one-column grid. show
 * applies a snapshot and lays the grid out so cell(item) can fetch a visible cell at once. Tests
 * check which image is fetched and shown, that a reused cell never shows an earlier photo's
 * preview, that failed loads leave the cell empty, and that rendering clips to rounded corners.
 */
#include "LoopbackServer.h"
#include "Rendering.h"
#include "TestImages.h"
#include "TestSupport.h"

#include "app/Scenes/Favorites/FavoritesPhotoCell.h"

#include "images/ImageManager.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewFlowLayout.h"
#include "kit/DiffableDataSource.h"
#include "kit/ImageView.h"
#include "kit/View.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using app::FavoritesPhotoCell;

namespace {

// The full-image URL defaults to empty, and the title is "Photo" followed by the id.
core::Photo photo(qint64 id, const QUrl& thumb, const QUrl& file = {})
{
    core::Photo p;
    p.id = id;
    p.thumb = thumb;
    p.file = file;
    p.title = QStringLiteral("Photo %1").arg(id);
    return p;
}

// The colour of the bitmap's lower-right part (the test pictures have a white top-left quarter).
QColor colourOf(const std::optional<kit::Image>& image)
{
    // No image gives an invalid colour, which never equals a test colour.
    if (!image)
        return {};
    const QImage bitmap = image->bitmap();
    return bitmap.pixelColor(bitmap.width() * 3 / 4, bitmap.height() * 3 / 4);
}

// A one-column grid of 120-point cells in a window, filled through a diffable data source, and a
// preview server: /green.png, /blue-slow.png (arrives in 6 parts 150 ms apart), /page.html (no
// image); every other path is a 404.
class FavoritesPhotoCellTest : public ::testing::Test {
protected:
    // Test mode points the standard writable locations, and so the image manager's disk cache, at
    // test-only directories.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    FavoritesPhotoCellTest()
    {
        // Both caches are cleared so every test really fetches from the server, which keeps the
        // request counts meaningful.
        images::ImageManager::shared().clearMemoryCache();
        images::ImageManager::shared().clearDiskCache();
        server.route("/green.png", {.body = testimages::encoded({200, 150}, Qt::green)});
        // A red full image that must never be fetched, so a red cell or a request for it would
        // show the wrong URL was used.
        server.route("/full.png", {.body = testimages::encoded({200, 150}, Qt::red)});
        server.route("/blue-slow.png", {.body = testimages::encoded({200, 150}, Qt::blue), .pieces = 6,
                                        .pieceDelay = 150ms});
        server.route("/page.html", {.contentType = "text/html", .body = "<html>no picture</html>"});

        // A 120-wide, 300-high view holds one column of 120-point cells, with two and a half rows
        // visible.
        window.resize(120, 300);
        auto* layout = new kit::CollectionViewFlowLayout();
        layout->setItemSize({120, 120});
        grid = new kit::CollectionView(layout, &window);
        grid->resize(window.size());
        grid->registerCell<FavoritesPhotoCell>(FavoritesPhotoCell::reuseIdentifier());
        // Each dequeued cell gets its photo through setPhoto, the path these tests exercise.
        source = std::make_unique<kit::DiffableDataSource<int, core::Photo>>(
            grid, [](kit::CollectionView* view, const kit::IndexPath& path, const core::Photo& item) {
                auto* cell = static_cast<FavoritesPhotoCell*>(
                    view->dequeueReusableCell(FavoritesPhotoCell::reuseIdentifier(), path));
                cell->setPhoto(item);
                return cell;
            });
        window.show();
    }

    void show(const std::vector<core::Photo>& photos)
    {
        kit::DiffableDataSourceSnapshot<int, core::Photo> snapshot;
        snapshot.appendSections({0});
        snapshot.appendItems(photos);
        // The snapshot is applied without animation, and layout runs at once so the cells exist
        // before cell() is called.
        source->apply(snapshot, false);
        grid->layoutIfNeeded();
    }

    FavoritesPhotoCell* cell(int item) const
    {
        return static_cast<FavoritesPhotoCell*>(grid->cellForItem({0, item}));
    }

    bool loading(FavoritesPhotoCell* cell) const
    {
        // Asks the shared image manager whether a load is still pending for this cell's image
        // view.
        return images::ImageManager::shared().isLoading(cell->imageView());
    }

    testsupport::LoopbackServer server;
    kit::View window;
    kit::CollectionView* grid = nullptr;
    std::unique_ptr<kit::DiffableDataSource<int, core::Photo>> source;
};

TEST_F(FavoritesPhotoCellTest, ShowsThePreviewNotTheFullImage)
{
    show({photo(1, server.url("/green.png"), server.url("/full.png"))});
    FavoritesPhotoCell* shown = cell(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->photo());
    EXPECT_EQ(shown->photo()->id, 1);

    ASSERT_TRUE(testsupport::waitUntil([&] { return shown->imageView()->image().has_value(); }));
    EXPECT_EQ(colourOf(shown->imageView()->image()), QColor(Qt::green));
    // One request for the preview and none for the full image.
    EXPECT_EQ(server.requestCount("/green.png"), 1);
    EXPECT_EQ(server.requestCount("/full.png"), 0);
    EXPECT_EQ(shown->imageView()->contentMode(), kit::ContentMode::scaleAspectFill);
    // The image view fills the 120-point cell and is aspect-filled.
    EXPECT_EQ(shown->imageView()->geometry(), QRect(0, 0, 120, 120));
}

TEST_F(FavoritesPhotoCellTest, AnAbsentPhotoLoadsNothing)
{
    FavoritesPhotoCell cell;
    cell.setPhoto(std::nullopt);
    // An absent photo starts no load. After 100 ms the cell still has no image, and the server has
    // received no request.
    EXPECT_FALSE(images::ImageManager::shared().isLoading(cell.imageView()));
    testsupport::spin(100ms);
    EXPECT_FALSE(cell.imageView()->image());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The first photo's preview is still arriving when its cell is reused for another photo: the
// late bytes must never reach the cell.
TEST_F(FavoritesPhotoCellTest, AReusedCellNeverShowsThePreviousPhotosLatePreview)
{
    show({photo(1, server.url("/blue-slow.png"))});
    FavoritesPhotoCell* first = cell(0);
    ASSERT_NE(first, nullptr);
    // The reuse happens only once the slow preview's request has reached the server, so its bytes
    // are still arriving.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount("/blue-slow.png") == 1; }));

    show({photo(2, server.url("/green.png"))});
    FavoritesPhotoCell* second = cell(0);
    ASSERT_EQ(second, first) << "the grid should have reused the cell";
    EXPECT_EQ(second->photo()->id, 2);

    QList<QColor> shownColours;
    QObject::connect(second->imageView(), &kit::ImageView::imageChanged, second,
                     [&] { shownColours.append(colourOf(second->imageView()->image())); });
    // Six pieces 150 ms apart take at least 900 ms, so 1.2 seconds covers the slow preview's
    // arrival. Only the green image may ever be set.
    testsupport::spin(1200ms); // longer than the slow preview takes
    EXPECT_EQ(shownColours, QList<QColor>{QColor(Qt::green)});
    EXPECT_EQ(colourOf(second->imageView()->image()), QColor(Qt::green));
}

// While the new photo's preview is on its way the reused cell shows nothing, not the old photo.
TEST_F(FavoritesPhotoCellTest, AReusedCellDropsThePreviousPreviewAtOnce)
{
    show({photo(1, server.url("/green.png"))});
    FavoritesPhotoCell* first = cell(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->imageView()->image().has_value(); }));

    show({photo(2, server.url("/blue-slow.png"))});
    ASSERT_EQ(cell(0), first) << "the grid should have reused the cell";
    // Right after reuse the cell has no image at all. The blue preview then arrives within 3
    // seconds.
    EXPECT_FALSE(first->imageView()->image());
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->imageView()->image().has_value(); }, 3s));
    EXPECT_EQ(colourOf(first->imageView()->image()), QColor(Qt::blue));
}

TEST_F(FavoritesPhotoCellTest, APreviewThatFailsLeavesTheCellEmpty)
{
    const struct {
        const char* name;
        QUrl thumb;
    } cases[] = {
        {"missing", server.url("/missing.png")},
        {"not an image", server.url("/page.html")},
        {"nobody listening", QUrl(QStringLiteral("http://127.0.0.1:%1/x.png").arg(testsupport::closedLoopbackPort()))},
        {"no address", QUrl()},
        {"relative address", QUrl(QStringLiteral("x.png"))},
    };
    // Photo ids are 1 to 5 in case order, so row r holds id r + 1.
    std::vector<core::Photo> photos;
    for (const auto& c : cases)
        photos.push_back(photo(qint64(photos.size()) + 1, c.thumb));
    show(photos);

    for (int row = 0; row < int(std::size(cases)); ++row) {
        // Scrolling row r to the top ensures its cell is laid out before it is fetched.
        grid->setContentOffset({0, row * 120.0});
        grid->layoutIfNeeded();
        FavoritesPhotoCell* shown = cell(row);
        ASSERT_NE(shown, nullptr) << cases[row].name;
        // Each failure must end the load and leave no image, while the cell keeps its photo.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !loading(shown); })) << cases[row].name;
        EXPECT_FALSE(shown->imageView()->image()) << cases[row].name;
        EXPECT_EQ(shown->photo()->id, row + 1) << cases[row].name;
    }
}

TEST_F(FavoritesPhotoCellTest, CutsThePreviewToRoundedCorners)
{
    show({photo(1, server.url("/green.png"))});
    FavoritesPhotoCell* shown = cell(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown->imageView()->image().has_value(); }));
    EXPECT_EQ(shown->cornerRadius(), FavoritesPhotoCell::kCornerRadius);
    EXPECT_TRUE(shown->clipsToBounds());

    // Rendering at scale 2 gives a 240 by 240 picture, so the pixel at (239, 239) is the last
    // corner pixel.
    const QImage picture = kittest::render(shown, 2.0);
    ASSERT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath("favorites-photo-cell.png")));
    const struct {
        const char* name;
        QPoint at; // pixels
        QColor colour;
    } pixels[] = {
        {"top-left corner", {0, 0}, Qt::transparent},
        {"bottom-right corner", {239, 239}, Qt::transparent},
        {"lower right part", {180, 180}, Qt::green},
        {"just inside the top edge", {180, 1}, Qt::green},
        {"white quarter, cut by the aspect fill", {60, 60}, Qt::white},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(picture.pixelColor(p.at).rgba(), p.colour.rgba()) << p.name;
}

} // namespace
