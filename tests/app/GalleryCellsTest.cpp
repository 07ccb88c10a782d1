/*
 * Tests the gallery's cells and card one by one and inside a CellGallery: card texts and layout,
 * the coordinates link, how each page load is recorded and counted, thumbnail loading and
 * stacking, reuse, and taps and swipes. Input comes through a touch driver as either a mouse or
 * one finger, and most cases run for both. Each test gets a fresh image server, and the image
 * caches are cleared before every test so that loads reach the server.
 */
#include "GalleryCellsFixture.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"
#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"
#include "app/Scenes/Gallery/Subviews/GalleryPreviewCell.h"

#include "ui/Colors.h"
#include "ui/Components/LinkLabel.h"
#include "ui/Components/ZoomImageView.h"
#include "ui/Fonts.h"
#include "ui/ReuseIdentifier.h"
#include "images/ImageManager.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/ProgressView.h"
#include "kit/StackView.h"
#include "kit/TextMeasurement.h"
#include "kit/ZoomingScrollView.h"
#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using app::GalleryDescriptionView;
using app::GalleryPhotoCell;
using app::GalleryPreviewCell;
using kittest::TouchDriver;

namespace {

enum class Pointer { mouse, finger };

// Gives the pointer a name for SCOPED_TRACE, so a failure shows which kind of input it came from.
const char* nameOf(Pointer pointer) { return pointer == Pointer::mouse ? "mouse" : "finger"; }

// A tap at `point` of `view`, as the mouse or one finger makes it.
void tap(QWidget* view, const QPointF& point, Pointer pointer)
{
    // The point is mapped into window coordinates because the driver sends events to the window. A
    // finger tap is finger 1 going down and up at the same place. processEvents lets the handlers
    // run before the caller's assertions.
    TouchDriver driver(view->window());
    const QPointF at = TouchDriver::inWindow(view, point);
    if (pointer == Pointer::mouse) {
        driver.tap(at);
    } else {
        driver.fingerDown(1, at.toPoint());
        driver.fingerUp(1, at.toPoint());
    }
    QCoreApplication::processEvents();
}

class GalleryCellsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any image manager or rating prompt is used.
    static void SetUpTestSuite()
    {
        // The cells use the shared image manager: keep its disk cache out of the user's folder.
        QStandardPaths::setTestModeEnabled(true);
        ui::Fonts::registerFonts();
        apptest::configureRatingPrompt();
    }

    GalleryCellsTest()
    {
        // Runs for every test, so request counts and recorded loads never come from an earlier
        // test's cache.
        images::ImageManager::shared().clearMemoryCache();
        images::ImageManager::shared().clearDiskCache();
    }

    // A card as the layout places one over a page of a 390-point wide screen.
    std::unique_ptr<kit::Window> cardWindow(const core::Photo& photo, GalleryDescriptionView*& card)
    {
        // 16 + 358 + 16 = 390, so the card has an equal inset on each side. The card is parented
        // to the returned window, so the `card` pointer stays valid only as long as that window.
        auto window = uitest::makeKeyWindow();
        card = new GalleryDescriptionView(window.get());
        kit::setFrame(card, QRectF(16, 600, 358, 120));
        card->setPhoto(photo);
        card->show();
        kit::layoutIfNeeded(window.get());
        return window;
    }

    // A fixture member, so every test gets its own server and request counts start at zero.
    apptest::CellImageServer images;
};

TEST_F(GalleryCellsTest, ViewsAreRegisteredUnderTheirTypeNames)
{
    // The card's reuse identifier is also the layout's supplementary kind, so one string serves
    // both registration and dequeuing.
    EXPECT_EQ(ui::reuseIdentifier<GalleryPhotoCell>(), QLatin1String("GalleryPhotoCell"));
    EXPECT_EQ(ui::reuseIdentifier<GalleryPreviewCell>(), QLatin1String("GalleryPreviewCell"));
    EXPECT_EQ(ui::reuseIdentifier<GalleryDescriptionView>(), app::GalleryCollectionViewLayout::descriptionKind());
}

TEST_F(GalleryCellsTest, CardShowsYearsTitleAndUnderlinedCoordinates)
{
    struct Row {
        int yearFrom, yearTo;
        double latitude, longitude;
        const char* years;
        const char* coordinates;
    };
    // Equal years show one year; a range is joined with a hyphen; coordinates are printed with six
    // decimals, and a negative latitude keeps its sign.
    const Row rows[] = {
        {1905, 1905, 55.75, 37.62, "1905", "55.750000, 37.620000"},
        {1900, 1910, 55.75, 37.62, "1900-1910", "55.750000, 37.620000"},
        {1826, 2000, -33.8688, 151.2093, "1826-2000", "-33.868800, 151.209300"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.years);
        core::Photo photo = images.photo(7);
        photo.yearFrom = row.yearFrom;
        photo.yearTo = row.yearTo;
        photo.location = {row.latitude, row.longitude};
        // A title long enough to wrap inside the 358-wide card, which the height comparison below
        // checks.
        photo.title = QStringLiteral("Nevsky Prospect near the Admiralty, seen from the tower of the City Duma");
        GalleryDescriptionView* card = nullptr;
        const auto window = cardWindow(photo, card);

        EXPECT_EQ(card->titleLabel()->text(), QLatin1String(row.years));
        EXPECT_EQ(card->subtitleLabel()->text(), photo.title);
        const std::optional<kit::AttributedString> address = card->addressLabel()->attributedText();
        ASSERT_TRUE(address);
        EXPECT_EQ(address->string(), QLatin1String(row.coordinates));
        // One run means one set of attributes covers the whole coordinate text, and the single
        // link covers the same text.
        ASSERT_EQ(address->runs().size(), 1);
        const kit::TextAttributes& attributes = address->runs().first().attributes;
        EXPECT_TRUE(attributes.underline);
        EXPECT_EQ(attributes.color, QColor(Qt::white));
        EXPECT_EQ(attributes.font, kit::fontWithSize(ui::Fonts::regular(), 12));
        ASSERT_EQ(card->addressLabel()->links().size(), 1);
        EXPECT_EQ(card->addressLabel()->links().first()->text(), QLatin1String(row.coordinates));

        // The panel hugs its texts in the card's bottom-left corner; a long title wraps inside the card.
        const QRect panel = card->contentView()->geometry();
        EXPECT_EQ(panel.left(), 0);
        EXPECT_EQ(panel.bottom() + 1, card->height());
        EXPECT_LE(panel.width(), card->width());
        EXPECT_GT(card->subtitleLabel()->height(), card->titleLabel()->height()) << "the title does not wrap";
        // QRect::bottom() is inclusive, hence +1: the address row ends 8 points above the panel's
        // bottom edge.
        EXPECT_EQ(card->addressStackView()->geometry().bottom() + 1, panel.height() - 8);
        EXPECT_EQ(card->locationImageView()->width(), card->locationImageView()->sizeHint().width())
            << "a wider title leaves the place icon at its own size";
    }
}

TEST_F(GalleryCellsTest, ShortTextsMakeANarrowPanel)
{
    core::Photo photo = images.photo(8);
    photo.title = QStringLiteral("Pier");
    GalleryDescriptionView* card = nullptr;
    const auto window = cardWindow(photo, card);
    const QRect panel = card->contentView()->geometry();
    EXPECT_LT(panel.width(), card->width());
    // A short title leaves the address row as the widest content, so the panel is that row plus 32
    // points.
    EXPECT_EQ(panel.width(), card->addressStackView()->width() + 32);
    // Vertical rhythm: 8 from the top to the years, 4 down to the title, 8 down to the address
    // row; +1 again for the inclusive bottom.
    EXPECT_EQ(card->titleLabel()->geometry().top(), 8);
    EXPECT_EQ(card->subtitleLabel()->geometry().top(), card->titleLabel()->geometry().bottom() + 1 + 4);
    EXPECT_EQ(card->addressStackView()->geometry().top(), card->subtitleLabel()->geometry().bottom() + 1 + 8);
}

TEST_F(GalleryCellsTest, TapOnTheCoordinatesOpensThePhotoOnce)
{
    // Each pass builds its own card window, so the first pass leaves nothing behind for the
    // second.
    for (Pointer pointer : {Pointer::mouse, Pointer::finger}) {
        SCOPED_TRACE(nameOf(pointer));
        const core::Photo photo = images.photo(42);
        GalleryDescriptionView* card = nullptr;
        const auto window = cardWindow(photo, card);
        QList<qint64> opened;
        card->setToOpenPhoto([&opened](const core::Photo& p) { opened << p.id; });

        tap(card->titleLabel(), QPointF(4, card->titleLabel()->height() / 2.0), pointer);
        EXPECT_TRUE(opened.isEmpty()) << "the years are no link";

        ui::LinkLabel* address = card->addressLabel();
        // The x coordinate is half the text's own width, so the tap falls on the text even when
        // the label is wider.
        tap(address, QPointF(address->sizeHint().width() / 2.0, address->height() / 2.0), pointer);
        EXPECT_EQ(opened, QList<qint64>{42});
    }
}

TEST_F(GalleryCellsTest, EveryFinishedPageLoadRecordsThePhotoAndCountsAUse)
{
    struct Row {
        const char* name;
        const char* path;
        bool bookkeeping;
        bool image;
    };
    // Success or failure, each finished load counts exactly one use; the photo is recorded only
    // when bookkeeping is set. In the unprocessed rows the load either returns 404, is not an
    // image, or claims a size too large to decode.
    const Row rows[] = {
        {"image", "/a/p1.png", true, true},
        {"not an image", "/a/page.html", true, false},
        {"huge image", "/a/huge.jpg", true, false},
        {"404", "/a/gone.jpg", true, false},
        {"no bookkeeping", "/a/p2.png", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto processor = std::make_shared<apptest::RecordingGalleryProcessor>();
        const auto window = uitest::makeKeyWindow();
        auto* cell = new GalleryPhotoCell(window.get());
        kit::setFrame(cell, QRectF(QPointF(), QSizeF(window->size())));
        cell->show();
        // Read for each row, because the count carries over from every earlier load in the run.
        const int usesBefore = apptest::significantUses();

        if (row.bookkeeping)
            cell->setGalleryProcessorLayer(processor);
        cell->setPhoto(images.photo(5, QLatin1String(row.path)));
        // The test waits for the count to rise, then spins a little longer so that a second report
        // would push it past +1.
        ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::significantUses() > usesBefore; }));
        testsupport::spin(50ms);

        EXPECT_EQ(apptest::significantUses(), usesBefore + 1);
        EXPECT_EQ(processor->shown, row.bookkeeping ? QList<qint64>{5} : QList<qint64>{});
        EXPECT_EQ(cell->imageView()->imageView()->image().has_value(), row.image);
        // The progress bar has to be hidden after every outcome, including the failed ones.
        EXPECT_FALSE(cell->imageView()->progressBar()->isVisible()) << "the bar is stuck";
    }
}

TEST_F(GalleryCellsTest, ThumbnailsShowThePreviewsAndLieAbovePages)
{
    QList<core::Photo> photos;
    for (qint64 id = 1; id <= 3; ++id)
        photos << images.photo(id);
    apptest::CellGallery gallery(photos, std::make_shared<apptest::RecordingGalleryProcessor>());
    auto* thumbnail = static_cast<GalleryPreviewCell*>(gallery.cell(1, 0));
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return thumbnail->photoImageView()->image().has_value(); }));
    // 300 x 225 is the size the server gives /h/ previews; a single request shows the preview is
    // fetched once.
    EXPECT_EQ(thumbnail->photoImageView()->image()->size(), QSizeF(300, 225));
    EXPECT_EQ(images.server().requestCount(QStringLiteral("/h/p1.png")), 1);

    // The thumbnail is stacked over the page it covers.
    QWidget* page = gallery.cell(0, 0);
    const QWidget* content = gallery.view->contentView();
    const QObjectList& stack = content->children();
    // Later children of the content view are stacked above earlier ones, and the widget at the
    // thumbnail's centre belongs to the thumbnail.
    EXPECT_GT(stack.indexOf(thumbnail), stack.indexOf(page));
    EXPECT_TRUE(thumbnail->isAncestorOf(content->childAt(thumbnail->geometry().center())));
}

TEST_F(GalleryCellsTest, APageLoadedAgainAfterReuseIsRecordedAgain)
{
    QList<core::Photo> photos;
    for (qint64 id = 1; id <= 6; ++id)
        photos << images.photo(id);
    const auto processor = std::make_shared<apptest::RecordingGalleryProcessor>();
    // Taken before the gallery exists, so the first page's load is part of the three uses.
    const int usesBefore = apptest::significantUses();
    apptest::CellGallery gallery(photos, processor);
    ASSERT_TRUE(testsupport::waitUntil([&] { return processor->shown.size() == 1; }));
    auto* page = gallery.cell(0, 0);

    // The one page cell comes back for photo 6 and then for photo 1 again.
    gallery.showPage(5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return processor->shown.size() == 2; }));
    // With paging only one page is on screen, so the same cell is reused for page 5 and again for
    // page 0.
    EXPECT_EQ(gallery.cell(0, 5), page);
    gallery.showPage(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return processor->shown.size() == 3; }));
    EXPECT_EQ(gallery.cell(0, 0), page);
    // The extra wait lets any late duplicate report arrive before the lists are compared.
    testsupport::spin(100ms);

    EXPECT_EQ(processor->shown, QList<qint64>({1, 6, 1}));
    EXPECT_EQ(apptest::significantUses(), usesBefore + 3);
}

TEST_F(GalleryCellsTest, ReuseCancelsThePageLoadAndClearsTheCard)
{
    QList<core::Photo> photos{images.photo(1, QStringLiteral("/a/slow.png"))};
    for (qint64 id = 2; id <= 6; ++id)
        photos << images.photo(id);
    const auto processor = std::make_shared<apptest::RecordingGalleryProcessor>();
    apptest::CellGallery gallery(photos, processor);
    auto* slowPage = static_cast<GalleryPhotoCell*>(gallery.cell(0, 0));
    ASSERT_NE(slowPage, nullptr);
    // The cell is reused only after the slow request has reached the server, so the cancellation
    // applies to a load that is already running.
    ASSERT_TRUE(testsupport::waitUntil([&] { return images.server().requestCount(QStringLiteral("/a/slow.png")) == 1; }));

    gallery.showPage(5); // the slow page's cell is taken for another photo before its image came
    ASSERT_EQ(gallery.cell(0, 5), slowPage);
    ASSERT_TRUE(testsupport::waitUntil([&] { return processor->shown.contains(6); }));
    // 1.5 seconds is longer than the server's one-second delay, so a load that had not been
    // cancelled would have finished and reported photo 1.
    testsupport::spin(1500ms);
    EXPECT_EQ(processor->shown, QList<qint64>{6}) << "the cancelled load still reported";

    const int cards = int(gallery.view->contentView()->findChildren<GalleryDescriptionView*>().size());
    // Fewer card widgets than dequeues means at least one card came back through reuse; every
    // entry had to arrive empty.
    EXPECT_LT(cards, gallery.dequeuedCards.size()) << "no card was reused";
    for (const QString& texts : gallery.dequeuedCards)
        EXPECT_EQ(texts, QLatin1String("||")) << "a reused card kept its texts";
    // Once written again, the card shows its new photo.
    const auto shown = gallery.view->visibleSupplementaryViews(app::GalleryCollectionViewLayout::descriptionKind());
    ASSERT_FALSE(shown.empty());
    // The card on screen has to carry the title of the photo whose page is visible.
    EXPECT_EQ(static_cast<GalleryDescriptionView*>(shown.front())->subtitleLabel()->text(),
              photos.value(gallery.view->indexPathsForVisibleItems().front().item).title);
}

TEST_F(GalleryCellsTest, TapsOnThePageToggleTheLayout)
{
    using State = app::GalleryCollectionViewLayout::DisplayState;
    const auto processor = std::make_shared<apptest::RecordingGalleryProcessor>();
    // The gallery starts in the detail state, and each row toggles or keeps it from where the row
    // before left it.
    apptest::CellGallery gallery({images.photo(1), images.photo(2)}, processor);
    ASSERT_TRUE(testsupport::waitUntil([&] { return processor->shown.size() == 1; }));
    auto* page = static_cast<GalleryPhotoCell*>(gallery.cell(0, 0));
    ASSERT_EQ(page->galleryLayout(), gallery.layout);
    TouchDriver driver(gallery.window.get());
    const QPointF spot(195, 300); // on the photo, clear of the card and the thumbnails
    // The spot is converted to window coordinates, because the driver's drag and finger events
    // take window points.
    const QPointF at = TouchDriver::inWindow(page, spot);

    struct Row {
        const char* name;
        std::function<void()> input;
        State after;
    };
    // Taps toggle the state with either pointer, also on a zoomed photo; a drag or a two-finger
    // pinch leaves it where it was.
    const Row rows[] = {
        {"mouse", [&] { tap(page, spot, Pointer::mouse); }, State::hidden},
        {"finger", [&] { tap(page, spot, Pointer::finger); }, State::detail},
        {"mouse on the zoomed photo",
         [&] {
             page->imageView()->scrollView()->setZoomScale(2);
             tap(page, spot, Pointer::mouse);
         },
         State::hidden},
        {"drag on the zoomed photo", [&] { driver.drag(at, at + QPointF(0, 60), 200ms); }, State::hidden},
        {"pinch",
         [&] {
             driver.fingerDown(1, (at - QPointF(20, 0)).toPoint());
             driver.fingerDown(2, (at + QPointF(20, 0)).toPoint());
             driver.fingerMove(2, (at + QPointF(60, 0)).toPoint());
             driver.fingerUp(2, (at + QPointF(60, 0)).toPoint());
             driver.fingerUp(1, (at - QPointF(20, 0)).toPoint());
         },
         State::hidden},
        {"finger on the zoomed photo", [&] { tap(page, spot, Pointer::finger); }, State::detail},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The driver's clock moves a second on before each input, so no input follows within a
        // second of the one before.
        driver.advance(1s);
        row.input();
        EXPECT_EQ(gallery.layout->displayState(), row.after);
    }

    // Without its layout the page takes the tap and does nothing.
    page->setGalleryLayout(nullptr);
    tap(page, spot, Pointer::mouse);
    // The state stays as the last row left it.
    EXPECT_EQ(gallery.layout->displayState(), State::detail);
}

TEST_F(GalleryCellsTest, ASwipeOnAPageTurnsIt)
{
    for (Pointer pointer : {Pointer::mouse, Pointer::finger}) {
        SCOPED_TRACE(nameOf(pointer));
        const auto processor = std::make_shared<apptest::RecordingGalleryProcessor>();
        apptest::CellGallery gallery({images.photo(1), images.photo(2)}, processor);
        ASSERT_TRUE(testsupport::waitUntil([&] { return processor->shown.size() == 1; }));
        TouchDriver driver(gallery.window.get());
        // Both kinds of input move 240 points to the left from x = 300; the finger makes eight
        // 30-point moves 25 ms apart.
        const QPoint from(300, 300);
        if (pointer == Pointer::mouse) {
            driver.drag(from, from - QPointF(240, 0), 200ms, 8);
        } else {
            driver.fingerDown(1, from);
            for (int step = 1; step <= 8; ++step) {
                testsupport::spin(25ms);
                driver.fingerMove(1, from - QPoint(30 * step, 0));
            }
            driver.fingerUp(1, from - QPoint(240, 0));
        }
        // One page turn of a 390-wide view ends at offset 390; the state has to stay detail, so
        // the swipe is not read as a tap.
        ASSERT_TRUE(testsupport::waitUntil([&] { return gallery.view->contentOffset().x() == 390; }))
            << gallery.view->contentOffset().x();
        EXPECT_EQ(gallery.layout->displayState(), app::GalleryCollectionViewLayout::DisplayState::detail)
            << "the swipe counted as a tap";
    }
}

} // namespace
