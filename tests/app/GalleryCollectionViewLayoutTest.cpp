/*
 * Checks the gallery collection view layout through the Gallery fixture. The tests cover element
 * frames in both display states, the sliding transform of the thumbnail row, which elements a
 * rectangle returns and in what order, the content size, and how the display state is published
 * and animated. They also check how few views the collection view creates, and a rendered picture.
 * Sizes are expressed in the fixture's screen width W and height H, and frames are compared with a
 * tolerance of 1e-9.
 */
#include "CollectionTestSupport.h"
#include "GalleryLayoutFixture.h"
#include "Rendering.h"
#include "TestSupport.h"

#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"

#include "reactive/DisposeBag.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;
using app::GalleryCollectionViewLayout;
using app::GallerySnapshot;
using kit::IndexPath;
using kit::LayoutAttributes;
using DisplayState = GalleryCollectionViewLayout::DisplayState;

using galleryfixture::Gallery;
using galleryfixture::gallerySnapshot;
using galleryfixture::pageColor;
using galleryfixture::thumbColor;

namespace {

constexpr qreal W = galleryfixture::screenWidth;
constexpr qreal H = galleryfixture::screenHeight;

// Collects item indexes of one category and section in the order the layout returned them, so the
// comparisons also check that order.
std::vector<int> rowsOf(const std::vector<LayoutAttributes>& elements, LayoutAttributes::Category category,
                        int section)
{
    std::vector<int> rows;
    for (const LayoutAttributes& a : elements) {
        if (a.category == category && a.indexPath.section == section)
            rows.push_back(a.indexPath.item);
    }
    return rows;
}

std::vector<int> pagesOf(const std::vector<LayoutAttributes>& elements)
{
    return rowsOf(elements, LayoutAttributes::Category::cell, 0);
}

std::vector<int> cardsOf(const std::vector<LayoutAttributes>& elements)
{
    return rowsOf(elements, LayoutAttributes::Category::supplementaryView, 0);
}

void expectFrame(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST(GalleryCollectionViewLayoutTest, PlacesThumbnailsAndCardsOnAPhoneScreen)
{
    Gallery gallery(gallerySnapshot(5));
    // When hidden, thumbnails and cards sit at H + 53.3, below the bottom edge of the screen.
    const qreal hiddenY = H + 53.3;
    struct Row {
        const char* name;
        DisplayState state;
        bool card;
        IndexPath path;
        QRectF frame;
    };
    // Thumbnails are 40 x 53.3 on a 48-point pitch (175, then 223). The card is inset 16 and ends
    // at 612.7 + 120 = 732.7, 16 points above the row at 748.7. Page n starts at n * W.
    const Row rows[] = {
        {"page 0", DisplayState::detail, false, {0, 0}, {0, 0, W, H}},
        {"page 3", DisplayState::detail, false, {0, 3}, {3 * W, 0, W, H}},
        {"thumbnail 0", DisplayState::detail, false, {1, 0}, {175, 748.7, 40, 53.3}},
        {"thumbnail 1", DisplayState::detail, false, {1, 1}, {223, 748.7, 40, 53.3}},
        {"card 0", DisplayState::detail, true, {0, 0}, {16, 612.7, 358, 120}},
        {"card 2", DisplayState::detail, true, {0, 2}, {2 * W + 16, 612.7, 358, 120}},
        {"hidden thumbnail 0", DisplayState::hidden, false, {1, 0}, {175, hiddenY, 40, 53.3}},
        {"hidden card 0", DisplayState::hidden, true, {0, 0}, {16, hiddenY, 358, 120}},
    };
    for (const Row& row : rows) {
        // The rows list every detail case before the hidden ones, so the state is toggled only
        // once.
        if (gallery.layout->displayState() != row.state)
            gallery.layout->toggleDisplayState();
        const std::optional<LayoutAttributes> a
            = row.card ? gallery.layout->layoutAttributesForSupplementaryView(QStringLiteral("any"), row.path)
                       : gallery.layout->layoutAttributesForItem(row.path);
        ASSERT_TRUE(a) << row.name;
        expectFrame(a->frame, row.frame, row.name);
        EXPECT_TRUE(a->transform.isIdentity()) << row.name << ": no translation at offset 0";
        // Pages and cards are in layer 0 and thumbnails in layer 1, which puts the row above the
        // pages.
        EXPECT_EQ(a->zIndex, row.path.section == 0 ? 0 : 1) << row.name;
        if (row.card) {
            EXPECT_EQ(a->kind, GalleryCollectionViewLayout::descriptionKind()) << row.name;
            EXPECT_EQ(a->category, LayoutAttributes::Category::supplementaryView) << row.name;
        }
    }
    EXPECT_FALSE(gallery.layout->layoutAttributesForSupplementaryView(QStringLiteral("any"), {1, 0}))
        << "thumbnails have no card";
}

TEST(GalleryCollectionViewLayoutTest, ThumbnailsSlideSoTheCurrentPagesIsCentred)
{
    Gallery gallery(gallerySnapshot(5));
    gallery.scrollTo(2);
    ASSERT_EQ(gallery.view->contentOffset().x(), 2 * W);
    ASSERT_EQ(gallery.view->contentSize().width(), 5 * W);

    int thumbnails = 0;
    for (const LayoutAttributes& a : gallery.visibleElements()) {
        if (a.indexPath.section == 0)
            continue;
        ++thumbnails;
        // The row shifts by 2W - 96, which is the offset minus two 48-point pitches. Thumbnail 2
        // starts at W/2 - 20 + 96, so after the shift its centre lies at 2W + W/2, the middle of
        // the screen.
        EXPECT_NEAR(a.transform.dx(), 2 * W - 96, 1e-9) << "thumbnail " << a.indexPath.item;
        EXPECT_EQ(a.transform.dy(), 0);
    }
    EXPECT_EQ(thumbnails, 5);

    const QRectF centred = gallery.layout->layoutAttributesForItem({1, 2})->displayedFrame();
    EXPECT_NEAR(centred.center().x() - gallery.view->contentOffset().x(), W / 2, 1e-9);
    // Half way to page 3 the row has slid half a pitch.
    gallery.view->setContentOffset(QPointF(2.5 * W, 0));
    // At offset 2.5W the row has moved half a pitch further, so the centre of thumbnail 2 lies 24
    // points left of the screen's middle.
    EXPECT_NEAR(gallery.layout->layoutAttributesForItem({1, 2})->displayedFrame().center().x() - 2.5 * W, W / 2 - 24,
                1e-9);
}

TEST(GalleryCollectionViewLayoutTest, AsksOnlyForThePagesNearTheCurrentOne)
{
    struct Row {
        const char* name;
        int photos;
        qreal page;
        std::vector<int> pages;
    };
    // The rows pin the set of pages returned near each position; 1.49 and 1.5 show the set
    // switching half way to the next page.
    const Row rows[] = {
        {"first of five", 5, 0, {0, 1}},
        {"page 1 of five", 5, 1, {0, 1, 2, 3}},
        {"page 2 of five", 5, 2, {0, 1, 2, 3, 4}},
        {"last of five", 5, 4, {2, 3, 4}},
        {"just before half way to page 2", 5, 1.49, {0, 1, 2, 3}},
        {"half way to page 2", 5, 1.5, {0, 1, 2, 3, 4}},
        {"page 250 of 500", 500, 250, {248, 249, 250, 251, 252}},
        {"one photo", 1, 0, {0}},
    };
    for (const Row& row : rows) {
        Gallery gallery(gallerySnapshot(row.photos));
        gallery.scrollTo(row.page);
        const auto all = gallery.allElements();
        EXPECT_EQ(pagesOf(all), row.pages) << row.name;
        EXPECT_EQ(cardsOf(all), row.pages) << row.name << ": every nearby card meets the whole content";
        EXPECT_EQ(rowsOf(all, LayoutAttributes::Category::cell, 1).size(), size_t(row.photos))
            << row.name << ": every thumbnail";

        // Of the visible rectangle only the cards that meet it.
        const auto visible = gallery.visibleElements();
        EXPECT_EQ(pagesOf(visible), row.pages) << row.name;
        const int current = int(row.page);
        // The visible query returns only the current card, plus the next one while between pages.
        std::vector<int> shownCards{current};
        if (row.page != current)
            shownCards.push_back(current + 1);
        EXPECT_EQ(cardsOf(visible), shownCards) << row.name;

        // Pages first, then the thumbnails, then the cards.
        const auto rank = [](const LayoutAttributes& a) {
            // The expected order is pages, then thumbnails, then cards, each sorted by index path.
            return a.category == LayoutAttributes::Category::supplementaryView ? 2 : (a.indexPath.section == 0 ? 0 : 1);
        };
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                                   [&](const LayoutAttributes& a, const LayoutAttributes& b) {
                                       return std::pair(rank(a), a.indexPath) < std::pair(rank(b), b.indexPath);
                                   }))
            << row.name;
    }

    Gallery gallery(gallerySnapshot(5));
    EXPECT_TRUE(gallery.layout->layoutAttributesForElements(QRectF()).empty()) << "an empty rectangle";
    // With an empty snapshot there are no sections, so nothing is laid out.
    gallery.cells->apply(GallerySnapshot(), false);
    EXPECT_TRUE(gallery.visibleElements().empty()) << "no sections";
}

TEST(GalleryCollectionViewLayoutTest, CountsThumbnailsAcrossTheirSections)
{
    Gallery gallery(gallerySnapshot(4, 3));
    struct Row {
        IndexPath path;
        int index;
    };
    // The thumbnail sections share one row: {2, 0} comes after the four items of section 1, at
    // index 4 and x = W/2 - 20 + 192.
    const Row rows[] = {{{1, 0}, 0}, {{1, 3}, 3}, {{2, 0}, 4}, {{2, 2}, 6}};
    for (const Row& row : rows) {
        const auto a = gallery.layout->layoutAttributesForItem(row.path);
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->frame.x(), W / 2 - 20 + 48 * row.index, 1e-9)
            << "section " << row.path.section << " row " << row.path.item;
    }
    // The element query numbers them the same way.
    const auto elements = gallery.visibleElements();
    const auto first = std::ranges::find_if(elements, [](const LayoutAttributes& a) { return a.indexPath == IndexPath{2, 0}; });
    ASSERT_NE(first, elements.end());
    EXPECT_NEAR(first->frame.x(), W / 2 - 20 + 48 * 4, 1e-9);
}

TEST(GalleryCollectionViewLayoutTest, ContentSizeFollowsTheDataSourcesPages)
{
    Gallery gallery(gallerySnapshot(4, 3));
    // The width counts the thumbnails of both sections, 4 + 3 = 7 pages; the height is H even when
    // there is no snapshot or no data source.
    EXPECT_EQ(gallery.layout->collectionViewContentSize(), QSizeF(7 * W, H));

    gallery.source->snapshot.reset();
    EXPECT_EQ(gallery.layout->collectionViewContentSize(), QSizeF(0, H)) << "no snapshot yet";

    gallery.source->snapshot = gallerySnapshot(2);
    gallery.source.reset();
    EXPECT_EQ(gallery.layout->collectionViewContentSize(), QSizeF(0, H)) << "data source gone";
}

TEST(GalleryCollectionViewLayoutTest, TogglingPublishesEachStateAndAnimatesTheRowAway)
{
    Gallery gallery(gallerySnapshot(5));
    std::vector<DisplayState> published;
    rx::DisposeBag bag;
    // Subscribing delivers the current state at once, then one value for each toggle.
    gallery.layout->state().subscribe([&](DisplayState s) { published.push_back(s); }, bag);
    EXPECT_EQ(published, std::vector<DisplayState>{DisplayState::detail});

    QPointer<QWidget> thumb = gallery.view->cellForItem({1, 0});
    ASSERT_TRUE(thumb);
    const int detailY = thumb->y();
    EXPECT_NEAR(detailY, 748.7, 1);

    gallery.layout->toggleDisplayState();
    EXPECT_EQ(gallery.layout->displayState(), DisplayState::hidden);
    EXPECT_TRUE(gallery.visibleRows(1).empty()) << "below the edge: no thumbnail is in view";
    // The layout already reports no thumbnails in view, but the view is still shown while it
    // animates down; after 120 ms it is between its detail position and H.
    EXPECT_TRUE(thumb->isVisible()) << "it moves away first";
    testsupport::spin(120ms);
    EXPECT_GT(thumb->y(), detailY);
    EXPECT_LT(thumb->y(), int(H));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !thumb->isVisible(); }, 1s));
    EXPECT_TRUE(gallery.view->visibleSupplementaryViews(GalleryCollectionViewLayout::descriptionKind()).empty());

    gallery.layout->toggleDisplayState();
    EXPECT_EQ(gallery.layout->displayState(), DisplayState::detail);
    EXPECT_EQ(published, (std::vector<DisplayState>{DisplayState::detail, DisplayState::hidden, DisplayState::detail}));
    EXPECT_EQ(gallery.visibleRows(1), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(gallery.view->visibleSupplementaryViews(GalleryCollectionViewLayout::descriptionKind()).size(), 1u);
}

TEST(GalleryCollectionViewLayoutTest, TheCollectionViewHoldsViewsOnlyForWhatShows)
{
    Gallery gallery(gallerySnapshot(500));
    // The counter is shared, so only the growth during this test is measured.
    const int madeBefore = kittest::CountingCell::made;
    // Every seventh page out of 500: one page in view, the centred thumbnail among at most nine.
    for (int page = 1; page < 500; page += 7) {
        gallery.scrollTo(page);
        ASSERT_EQ(gallery.visibleRows(0), std::vector<int>{page}) << "page " << page;
        // The row's thumbnails that meet the screen, around the centred one.
        const std::vector<int> thumbs = gallery.visibleRows(1);
        ASSERT_FALSE(thumbs.empty());
        EXPECT_TRUE(std::ranges::find(thumbs, page) != thumbs.end()) << "page " << page;
        EXPECT_LE(thumbs.size(), 9u) << "page " << page;
    }
    gallery.view->setContentOffset(QPointF(250.5 * W, 0));
    EXPECT_EQ(gallery.visibleRows(0), (std::vector<int>{250, 251}));
    // Across all these scroll positions, at most 12 views were created.
    EXPECT_LE(kittest::CountingCell::made - madeBefore, 12) << "views are reused, not made per page";
}

TEST(GalleryCollectionViewLayoutTest, PictureOfThePageCardAndRow)
{
    Gallery gallery(gallerySnapshot(3, 4));
    // Of 3 + 4 photos, page 4 is the first of the second section, and its thumbnail is centred at
    // x = 195.
    gallery.scrollTo(4);
    const QImage picture = kittest::render(&gallery.window, 1.0);
    ASSERT_FALSE(picture.isNull());
    picture.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("gallery-layout-detail.png")));

    EXPECT_EQ(picture.pixelColor(8, 100).rgb(), pageColor(4).rgb());
    EXPECT_EQ(picture.pixelColor(195, 775).rgb(), thumbColor(4).rgb()) << "the current page's thumbnail, centred";
    EXPECT_EQ(picture.pixelColor(195 - 48, 775).rgb(), thumbColor(3).rgb()) << "the last new one on its left";
    // The card is grey 30 at y = 670; x = 8 is inside its 16-point inset, and y = 740 is in the
    // gap between the card's bottom at 732.7 and the row at 748.7.
    EXPECT_EQ(picture.pixelColor(195, 670).rgb(), QColor(30, 30, 30).rgb()) << "the card";
    EXPECT_EQ(picture.pixelColor(8, 670).rgb(), pageColor(4).rgb()) << "the card's inset";
    EXPECT_EQ(picture.pixelColor(195, 740).rgb(), pageColor(4).rgb()) << "the gap between the card and the row";

    gallery.layout->toggleDisplayState();
    // The test waits until only the page's cell remains, then spins briefly before rendering the
    // hidden state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return gallery.view->visibleCells().size() == 1; }, 1s));
    testsupport::spin(50ms);
    const QImage hidden = kittest::render(&gallery.window, 1.0);
    hidden.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("gallery-layout-hidden.png")));
    for (const QPoint p : {QPoint(195, 775), QPoint(195, 670)})
        EXPECT_EQ(hidden.pixelColor(p).rgb(), pageColor(4).rgb()) << "the photo alone at " << p.x() << "," << p.y();
}

} // namespace
