/*
 * Drives ActionSheetController through real taps with TouchDriver. open() sets the device profile,
 * builds a window with a root controller and a small source view near its top-right corner, and
 * presents a sheet of three actions whose handlers append to chosen. It then waits for the
 * presentation to finish. The table test checks placement for each idiom and that every way out
 * runs exactly one handler after the dismissal. The picture test renders the phone sheet to a PNG
 * and samples its colours.
 */
#include "kit/ActionSheetController.h"
#include "kit/Button.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "Rendering.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

enum class Choice { normal, cancel, outside };

class ActionSheetTest : public ::testing::Test {
protected:
    void open(Idiom idiom)
    {
        // The profile is set before the Window is made, because the cases switch between phone and
        // tablet.
        DeviceProfile::setCurrent(idiom == Idiom::tablet ? DeviceProfile::tablet() : DeviceProfile::phone());
        window = std::make_unique<Window>();
        root = new ViewController(window.get());
        window->setRootViewController(root);
        source = new View(root->view());
        // The source sits 52 points in from the right edge at y 55, so a tablet popover below it
        // starts at 55 + 36 + 8 = 99.
        source->setGeometry(window->width() - 52, 55, 36, 36);
        window->makeKeyAndVisible();

        auto* sheet = new ActionSheetController(QStringLiteral("Choose additional action"));
        sheet->setSourceView(source);
        sheet->addAction({QStringLiteral("Add to favorites"), AlertAction::Style::normal, [this] { chosen << "add"; }});
        sheet->addAction({QStringLiteral("Save"), AlertAction::Style::normal, [this] { chosen << "save"; }});
        sheet->addAction({QStringLiteral("Cancel"), AlertAction::Style::cancel, [this] { chosen << "cancel"; }});
        // A QPointer, so the tests can see when the sheet has been freed after dismissal.
        this->sheet = sheet;
        bool shown = false;
        // shown is only captured for this call, and waitUntil spins the event loop until the
        // completion has run.
        root->present(sheet, true, [&shown] { shown = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown; }));
    }

    // The centre of the row showing `title`, in the window.
    QPointF rowCentre(const QString& title) const
    {
        // Rows are found by accessible name and must be visible. The (-1, -1) result stands for no
        // such row, which the tablet case uses to show there is no Cancel row.
        for (QWidget* widget : sheet->view()->findChildren<QWidget*>()) {
            if (widget->accessibleName() == title && widget->isVisible())
                return TouchDriver::inWindow(widget, QRectF(widget->rect()).center());
        }
        return {-1, -1};
    }

    std::unique_ptr<Window> window;
    ViewController* root = nullptr;
    View* source = nullptr;
    QPointer<ActionSheetController> sheet;
    QStringList chosen;
};

TEST_F(ActionSheetTest, OnAPhoneItRisesFromTheBottomAndEveryWayOutRunsOneHandler)
{
    const struct {
        const char* name;
        Idiom idiom;
        Choice choice;
        const char* expected;
    } rows[] = {
        {"phone: a normal action", Idiom::phone, Choice::normal, "save"},
        {"phone: the cancel action", Idiom::phone, Choice::cancel, "cancel"},
        {"phone: a tap outside", Idiom::phone, Choice::outside, "cancel"},
        {"tablet: a normal action", Idiom::tablet, Choice::normal, "save"},
        {"tablet: a tap outside", Idiom::tablet, Choice::outside, "cancel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        chosen.clear();
        // Each call makes a new window, and the unique_ptr frees the one from the previous row.
        open(row.idiom);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->isPopover(), row.idiom == Idiom::tablet);
        const QRect frame = sheet->view()->geometry();
        if (row.idiom == Idiom::phone) {
            // QRect::bottom is inclusive, hence the + 1; the sheet must end 34 points above the
            // window bottom.
            EXPECT_EQ(frame.bottom() + 1, window->height() - 34) << "above the bottom of the safe area";
            // QRect::center rounds down, so a frame centred in an even-width window is one short
            // of half. For a 390-wide window, a frame from 8 to 381 has centre (8 + 381) / 2 = 194
            // = 390 / 2 - 1.
            EXPECT_EQ(frame.center().x(), window->width() / 2 - 1);
            EXPECT_GT(rowCentre(QStringLiteral("Cancel")).y(), rowCentre(QStringLiteral("Save")).y());
        } else {
            // The popover's top is 8 points below the source's inclusive bottom edge.
            EXPECT_EQ(frame.top(), source->geometry().bottom() + 1 + 8) << "just below its source";
            EXPECT_LE(frame.right(), window->width() - 8);
            EXPECT_EQ(rowCentre(QStringLiteral("Cancel")), QPointF(-1, -1)) << "a popover has no cancel row";
        }
        TouchDriver touch(window.get());
        switch (row.choice) {
        case Choice::normal: touch.tap(rowCentre(QStringLiteral("Save"))); break;
        case Choice::cancel: touch.tap(rowCentre(QStringLiteral("Cancel"))); break;
        case Choice::outside: touch.tap(QPointF(window->width() / 2.0, 150)); break;
        }
        // The handler has not run yet, because it runs only once the dismissal has finished.
        EXPECT_TRUE(chosen.isEmpty()) << "the handler runs after the dismissal";
        // A second tap while it goes away chooses nothing more.
        touch.advance(1s);
        // Tapping another row during the dismissal must add nothing; the single entry checked
        // below proves it.
        touch.tap(rowCentre(QStringLiteral("Add to favorites")));
        // The QPointer going null shows that the controller was deleted, not just hidden.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet; })) << "dismissed and freed";
        EXPECT_EQ(chosen, QStringList{QString::fromLatin1(row.expected)});
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(ActionSheetTest, PictureOfThePhoneSheet)
{
    open(Idiom::phone);
    // A white background under the dimming layer makes the dimmed colour a plain grey that can be
    // measured.
    root->view()->setAutoFillBackground(true);
    static_cast<View*>(root->view())->setBackgroundColor(Qt::white);
    // At scale 1.0 the picture's pixels match window coordinates, so widget geometry can index it
    // directly.
    const QImage picture = kittest::render(window.get(), 1.0);
    picture.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("action-sheet-phone.png")));

    const QRect frame = sheet->view()->geometry();
    // The screen is dimmed; the panels are light; the cancel panel is white, the normal one nearly.
    const QColor dimmed = picture.pixelColor(20, 100);
    EXPECT_NEAR(dimmed.red(), 153, 3);
    EXPECT_EQ(dimmed.red(), dimmed.blue());
    EXPECT_EQ(picture.pixelColor(frame.left() + 20, frame.bottom() - 5), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(frame.left() + 20, frame.top() + 20), QColor(250, 250, 250));
    // The gap between the two panels shows the dimmed screen.
    EXPECT_EQ(picture.pixelColor(frame.left() + 20, frame.bottom() - 57 - 4), dimmed);
    // Action titles are blue.
    bool blue = false;
    const QPointF save = rowCentre(QStringLiteral("Save"));
    // Scans 60 pixels along the line through the Save row's centre. One clearly blue pixel is
    // enough, so antialiased text edges do not matter.
    for (int x = int(save.x()) - 30; x < int(save.x()) + 30; ++x) {
        const QColor c = picture.pixelColor(x, int(save.y()));
        blue = blue || (c.blue() > 200 && c.red() < 120);
    }
    EXPECT_TRUE(blue);
    bool shown = false;
    // Dismissing without animation leaves nothing presented when the test ends.
    root->dismiss(false, [&shown] { shown = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown; }));
}

} // namespace
