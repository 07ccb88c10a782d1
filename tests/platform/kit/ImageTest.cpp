/*
 * Checks Image sizing in points from bitmap pixels, scale and orientation, the symbol and
 * named-asset lookups, and how ImageView and Button size and paint images and titles in their
 * tint. filled makes solid bitmaps; render, from Rendering.h, draws a widget into an image whose
 * pixels the tests inspect.
 */
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"

#include "Rendering.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

using namespace kit;
using kittest::render;

namespace {

QImage filled(int w, int h, QColor color)
{
    // Premultiplied ARGB keeps an alpha channel, so pixel and alpha checks work on these bitmaps.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(ImageTest, SizeInPointsFollowsScaleAndOrientation)
{
    struct Case {
        ImageOrientation orientation;
        QSizeF size;
    };
    const Case cases[] = {
        {ImageOrientation::up, QSizeF(200, 100)},          {ImageOrientation::down, QSizeF(200, 100)},
        {ImageOrientation::left, QSizeF(100, 200)},        {ImageOrientation::right, QSizeF(100, 200)},
        {ImageOrientation::upMirrored, QSizeF(200, 100)},  {ImageOrientation::leftMirrored, QSizeF(100, 200)},
        {ImageOrientation::rightMirrored, QSizeF(100, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        // 400 by 200 pixels at scale 2 is 200 by 100 points; left and right turns swap it to 100
        // by 200, and displayBitmap returns turned pixels, twice the point size.
        const Image image(filled(400, 200, Qt::red), 2.0, c.orientation);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.displayBitmap().size(), (c.size * 2).toSize());
    }
    EXPECT_FALSE(Image().hasBitmap());
    EXPECT_EQ(Image().size(), QSizeF());
    // Scale 0 is unusable, so the image reports scale 1.
    EXPECT_EQ(Image(filled(10, 10, Qt::red), 0).scale(), 1.0); // an unusable scale reads as 1
}

TEST(ImageTest, RightOrientationTurnsTheBitmapClockwise)
{
    QImage bitmap = filled(2, 1, Qt::red);
    bitmap.setPixelColor(1, 0, Qt::blue); // red left, blue right
    const QImage shown = Image(bitmap, 1, ImageOrientation::right).displayBitmap();
    ASSERT_EQ(shown.size(), QSize(1, 2));
    // Turned right (clockwise), a 2 by 1 bitmap becomes 1 by 2 with its left pixel on top.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red)); // left end goes to the top
    EXPECT_EQ(shown.pixelColor(0, 1), QColor(Qt::blue));
}

TEST(ImageTest, EverySymbolHasArtworkAndTintsAsATemplate)
{
    const char* names[] = {"magnifyingglass", "location.fill", "star.fill", "bell.fill", "plus",
                           "minus", "ellipsis", "xmark", "arrowtriangle.up.fill", "chevron.right"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto symbol = Image::systemSymbol(QString::fromLatin1(name), 16);
        ASSERT_TRUE(symbol.has_value());
        EXPECT_TRUE(symbol->isTemplate());
        EXPECT_GT(symbol->size().width(), 4);
        EXPECT_LT(symbol->size().height(), 24);
        const QImage tinted = symbol->withTintColor(Qt::white).displayBitmap();
        int opaque = 0;
        for (int y = 0; y < tinted.height(); ++y) {
            for (int x = 0; x < tinted.width(); ++x) {
                const QColor c = tinted.pixelColor(x, y);
                // Only fully opaque pixels are checked, since anti-aliased edges have partial
                // alpha and blended colors.
                if (c.alpha() == 255) {
                    ++opaque;
                    EXPECT_EQ(c, QColor(Qt::white));
                }
            }
        }
        EXPECT_GT(opaque, 20);
        // The tinted copy is no longer a template, so its color is fixed rather than taken from a
        // view's tint.
        EXPECT_FALSE(symbol->withTintColor(Qt::white).isTemplate());
    }
    EXPECT_EQ(Image::systemSymbol(QStringLiteral("no.such.symbol")), std::nullopt);
    // A negative point size gives nullopt, as an unknown name does.
    EXPECT_EQ(Image::systemSymbol(QStringLiteral("plus"), -3), std::nullopt);
    // Larger point sizes give larger images; weights change the strokes, not the size.
    EXPECT_GT(Image::systemSymbol(QStringLiteral("xmark"), 34)->size().width(),
              Image::systemSymbol(QStringLiteral("xmark"), 17)->size().width());
    EXPECT_EQ(Image::systemSymbol(QStringLiteral("plus"), 10, SymbolWeight::bold)->size(),
              Image::systemSymbol(QStringLiteral("plus"), 10)->size());
}

TEST(ImageTest, PhotoArrowAssetIsElevenBySevenPointingUp)
{
    const auto arrow = Image::named(QStringLiteral("annotationPhotoArrow"));
    ASSERT_TRUE(arrow.has_value());
    EXPECT_EQ(arrow->size(), QSizeF(11, 7));
    EXPECT_FALSE(arrow->isTemplate());
    const QImage bitmap = arrow->displayBitmap();
    const qreal s = arrow->scale();
    // Point coordinates are multiplied by the asset's scale, so the checks hold at any pixel
    // density.
    auto alphaAt = [&](qreal x, qreal y) { return qAlpha(bitmap.pixel(int(x * s), int(y * s))); };
    EXPECT_GT(alphaAt(5.5, 0.6), 0);   // the tip, at the top centre
    EXPECT_EQ(alphaAt(0.5, 0.5), 0);   // top corners are empty
    EXPECT_EQ(alphaAt(10.5, 0.5), 0);
    EXPECT_GT(alphaAt(1.0, 6.5), 0);   // the two barbs at the bottom
    EXPECT_GT(alphaAt(10.0, 6.5), 0);
    EXPECT_EQ(alphaAt(5.5, 6.5), 0);   // notch between them
    EXPECT_EQ(Image::named(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(Image::named(QString()), std::nullopt);
}

TEST(ImageTest, ImageViewAndButtonPaintSymbolsInTheirTint)
{
    ImageView view(Image::systemSymbol(QStringLiteral("star.fill"), 17));
    view.setTintColor(Qt::green);
    view.resize(view.sizeHint());
    // The 17-point star wants 20 by 19; pixel (10, 10), near its middle, must be the green tint.
    EXPECT_EQ(view.sizeHint(), QSize(20, 19));
    EXPECT_EQ(render(&view).pixelColor(10, 10), QColor(Qt::green));

    Button button(Image::systemSymbol(QStringLiteral("minus"), 17));
    button.setTintColor(Qt::white);
    button.resize(40, 40);
    EXPECT_EQ(render(&button).pixelColor(20, 20), QColor(Qt::white));
    // The minus is a horizontal bar, so 10 pixels above the centre of a 40 by 40 button is
    // transparent.
    EXPECT_EQ(qAlpha(render(&button).pixel(20, 10)), 0);
}

TEST(ImageTest, ButtonWithoutAnImageShowsItsTitleInItsTint)
{
    Button button;
    QFont font = button.font();
    font.setPixelSize(17);
    button.setFont(font);
    button.setTitle(QStringLiteral("Cancel"));
    button.setTintColor(Qt::white);
    const QSize hint = button.sizeHint();
    // The hint is the title's advance plus 16, rounded up.
    EXPECT_EQ(hint.width(), int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Cancel")) + 16)));
    button.resize(hint.width(), 36);
    const QImage titled = render(&button);
    int white = 0;
    for (int y = 0; y < titled.height(); ++y)
        for (int x = 0; x < titled.width(); ++x)
            white += titled.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(white, 20) << "the title is drawn in the tint";
    // A transparent corner shows the button paints no background.
    EXPECT_EQ(qAlpha(titled.pixel(2, 2)), 0) << "and nothing else";

    // An image takes the title's place.
    const auto minus = Image::systemSymbol(QStringLiteral("minus"), 17);
    button.setImage(minus);
    // With an image set, the size hint becomes the image's size and the title is no longer
    // measured.
    EXPECT_EQ(QSizeF(button.sizeHint()), minus->size());
    // The button keeps its title width by 36, so (hint.width() / 2, 18) is its centre, on the
    // minus bar.
    EXPECT_EQ(render(&button).pixelColor(hint.width() / 2, 18), QColor(Qt::white));
}

TEST(ImageTest, ImageViewFitsByContentMode)
{
    ImageView view(Image(filled(100, 50, Qt::red)));
    view.resize(200, 200);
    view.setContentMode(ContentMode::scaleAspectFit);
    // 100 by 50 in 200 by 200: fit scales by 2 to 200 by 100 at y 50; fill scales by 4 to 400 by
    // 200 at x -100; center keeps 100 by 50 at (50, 75); scaleToFill stretches to the whole view.
    EXPECT_EQ(view.imageRect(), QRectF(0, 50, 200, 100));
    view.setContentMode(ContentMode::scaleAspectFill);
    EXPECT_EQ(view.imageRect(), QRectF(-100, 0, 400, 200));
    view.setContentMode(ContentMode::center);
    EXPECT_EQ(view.imageRect(), QRectF(50, 75, 100, 50));
    view.setContentMode(ContentMode::scaleToFill);
    EXPECT_EQ(view.imageRect(), QRectF(0, 0, 200, 200));
    view.setImage(Image());
    // With an empty image both the rect and the size hint are empty.
    EXPECT_EQ(view.imageRect(), QRectF());
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
}

} // namespace
