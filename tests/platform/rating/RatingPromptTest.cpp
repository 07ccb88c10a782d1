/*
 * Checks when a rating prompt decides to ask, how it stores its counters, which addresses it
 * accepts and what each button of its dialog does. The fixture gives every prompt a settings file
 * in a temporary directory, a clock that reads the fixture's `now` and a URL opener that only
 * records. Tests move time with advance() and build new instances over the same file to see
 * persisted state. Dialog tests host the prompt in a window whose root controller presents it, and
 * tap its buttons by object name.
 */
#include "rating/RatingPrompt.h"

#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "Rendering.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimeZone>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rating;

namespace {

// A fixed start time in UTC, so the fixture's clock and every day count are the same on any
// machine.
const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
const QUrl storePage(QStringLiteral("https://example.com/rate"));

// The settings file, the clock and the opened addresses of one test.
class RatingPromptTest : public ::testing::Test {
protected:
    // The directory must exist before any prompt writes its settings; the phone profile is set for
    // every test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    }

    // Every prompt built here uses the same settings file, so a later instance reads what earlier
    // ones wrote.
    std::unique_ptr<RatingPrompt> make(Configuration configuration)
    {
        RatingPrompt::Environment environment;
        environment.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        // Captures the fixture, so advance() changes the time that every prompt built here reads.
        environment.now = [this] { return now; };
        // Records each address instead of opening it, and reports success.
        environment.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        environment.rateAddress = storePage;
        return std::make_unique<RatingPrompt>(configuration, environment);
    }

    void advance(int days) { now = now.addDays(days); }

    QTemporaryDir dir;
    QDateTime now = start;
    std::vector<QUrl> opened;
};

// The app's configuration: 3 days, 2 uses, 15 significant uses, any one suffices.
Configuration appLike(ConditionMode mode = ConditionMode::any)
{
    Configuration configuration;
    configuration.daysUntilPrompt = 3;
    configuration.usesUntilPrompt = 2;
    configuration.significantUsesUntilPrompt = 15;
    // After Later, the prompt may ask again 3 days on; the Later button is shown.
    configuration.daysBeforeReminding = 3;
    configuration.showsLaterButton = true;
    configuration.conditionMode = mode;
    return configuration;
}

TEST_F(RatingPromptTest, ThresholdsDecideAsTheModeSays)
{
    struct Row {
        const char* name;
        ConditionMode mode;
        int launches;
        int significant;
        int days;
        bool met;
    };
    // In any mode one threshold is enough (2 launches, 15 significant uses or 3 days); in all mode
    // each of the first three all-mode rows misses exactly one threshold.
    const Row rows[] = {
        {"nothing yet", ConditionMode::any, 0, 0, 0, false},
        {"one launch", ConditionMode::any, 1, 0, 0, false},
        {"two launches", ConditionMode::any, 2, 0, 0, true},
        {"14 significant uses", ConditionMode::any, 1, 14, 0, false},
        {"15 significant uses", ConditionMode::any, 1, 15, 0, true},
        {"2 days after the first use", ConditionMode::any, 1, 0, 2, false},
        {"3 days after the first use", ConditionMode::any, 1, 0, 3, true},
        {"all: uses and days but too few significant", ConditionMode::all, 2, 14, 3, false},
        {"all: too few days", ConditionMode::all, 2, 15, 2, false},
        {"all: too few uses", ConditionMode::all, 1, 15, 3, false},
        {"all: every threshold", ConditionMode::all, 2, 15, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing the file and resetting the clock gives each row fresh counters, with a first
        // use at the start time.
        QFile::remove(dir.filePath(QStringLiteral("settings.ini")));
        now = start;
        auto prompt = make(appLike(row.mode));
        // Launches happen at the start time, so `days` counts from the first use.
        for (int i = 0; i < row.launches; ++i)
            prompt->appLaunched();
        // Rows with no significant uses skip the call.
        if (row.significant > 0)
            prompt->significantUseOccurred(row.significant);
        advance(row.days);
        EXPECT_EQ(prompt->conditionsMet(), row.met);
    }
}

TEST_F(RatingPromptTest, CountersSurviveANewInstance)
{
    {
        auto prompt = make(appLike());
        prompt->appLaunched();
        advance(1);
        prompt->appLaunched();
        prompt->significantUseOccurred(2);
        // No argument counts as a weight of one, giving 2 + 1 = 3; the weights 0 and -5 add
        // nothing.
        prompt->significantUseOccurred();
        prompt->significantUseOccurred(0);
        prompt->significantUseOccurred(-5);
    }
    auto again = make(appLike());
    const Usage usage = again->usage();
    EXPECT_EQ(usage.firstUse, start) << "the first use is the first report, not the last";
    EXPECT_EQ(usage.uses, 2);
    EXPECT_EQ(usage.significantUses, 3) << "weights add up; weights below one are ignored";
    EXPECT_FALSE(usage.declined);
    EXPECT_FALSE(usage.rated);
}

// webAddress must return its argument unchanged for kept rows and an empty QUrl for all others,
// including an https address with no host and an empty string.
TEST(RatingAddressTest, OnlyHttpsOrLoopbackHttpIsOpened)
{
    struct Row {
        const char* address;
        bool kept;
    };
    const Row rows[] = {
        {"https://example.com/app/rate", true},
        {"http://127.0.0.1:8080/rate", true},
        {"http://localhost/rate", true},
        {"http://example.com/rate", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
    };
    for (const Row& row : rows) {
        const QUrl address(QString::fromLatin1(row.address));
        EXPECT_EQ(RatingPrompt::webAddress(address), row.kept ? address : QUrl()) << row.address;
    }
}

class RatingDialogTest : public RatingPromptTest {
protected:
    // The window's root is the host the prompt is presented on; the display name is set before any
    // dialog is built.
    void SetUp() override
    {
        RatingPromptTest::SetUp();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Atlas"));
        window = std::make_unique<kit::Window>();
        window->setRootViewController(&host);
        window->makeKeyAndVisible();
    }
    // Detaches the host before it is destroyed with the fixture, and clears the display name so
    // later tests start without one.
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        QGuiApplication::setApplicationDisplayName(QString());
    }

    // Shows the prompt and taps the button named `choice` with the mouse.
    void showAndChoose(RatingPrompt& prompt, const char* choice)
    {
        ASSERT_TRUE(prompt.checkAndShowPrompt(&host));
        kit::layoutIfNeeded(window.get());
        // Buttons are found by object name, and the tap goes through the touch driver at the
        // button's centre in window coordinates.
        auto* button = window->findChild<QWidget*>(QString::fromLatin1(choice));
        ASSERT_NE(button, nullptr) << choice;
        kittest::TouchDriver(window.get()).tap(kittest::TouchDriver::inWindow(button, QRectF(button->rect()).center()));
        // The choice has closed the dialog once promptController() returns null.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !prompt.promptController(); }));
    }

    kit::ViewController host;
    std::unique_ptr<kit::Window> window;
};

TEST_F(RatingDialogTest, LaterAsksAgainAfterTheReminderDays)
{
    auto prompt = make(appLike());
    prompt->appLaunched();
    prompt->appLaunched();
    showAndChoose(*prompt, "ratingPrompt.later");
    // Right after Later the conditions stop being met, and no dialog is shown.
    EXPECT_FALSE(prompt->conditionsMet());
    EXPECT_FALSE(prompt->checkAndShowPrompt(&host));
    // With a 3-day reminder, 2 days are too few, and the third makes the conditions met again.
    advance(2);
    EXPECT_FALSE(prompt->conditionsMet()) << "two of three reminder days";
    advance(1);
    EXPECT_TRUE(prompt->conditionsMet());
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatingDialogTest, NoThanksIsForever)
{
    auto prompt = make(appLike());
    prompt->appLaunched();
    prompt->appLaunched();
    showAndChoose(*prompt, "ratingPrompt.decline");
    // A year later, with 100 more significant uses, the prompt still does not come back.
    advance(365);
    prompt->significantUseOccurred(100);
    EXPECT_FALSE(prompt->conditionsMet());
    EXPECT_TRUE(make(appLike())->usage().declined) << "a new run remembers the answer";
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatingDialogTest, RateOpensTheRatingAddressOnceAndEndsAsking)
{
    auto prompt = make(appLike());
    // 15 significant uses alone meet the any-mode threshold.
    prompt->significantUseOccurred(15);
    showAndChoose(*prompt, "ratingPrompt.rate");
    // The rate address is opened exactly once.
    EXPECT_EQ(opened, std::vector<QUrl>{storePage});
    advance(30);
    EXPECT_FALSE(prompt->conditionsMet());
}

TEST_F(RatingDialogTest, OnePromptAtATimeAndNoLaterButtonWhenConfiguredSo)
{
    Configuration configuration = appLike();
    configuration.showsLaterButton = false;
    auto prompt = make(configuration);
    prompt->appLaunched();
    prompt->appLaunched();
    ASSERT_TRUE(prompt->checkAndShowPrompt(&host));
    // The second call fails while the first dialog is presented.
    EXPECT_FALSE(prompt->checkAndShowPrompt(&host)) << "a prompt is already showing";
    EXPECT_EQ(host.presentedViewController(), prompt->promptController());
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("ratingPrompt.later")), nullptr);
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("ratingPrompt.rate")), nullptr);
}

TEST_F(RatingDialogTest, PresentsAboveWhatTheHostAlreadyPresents)
{
    // The host already presents a sheet, so the prompt must be presented by the sheet, on top.
    auto* sheet = new kit::ViewController();
    host.present(sheet, false);
    auto prompt = make(appLike());
    prompt->significantUseOccurred(20);
    ASSERT_TRUE(prompt->checkAndShowPrompt(&host));
    EXPECT_EQ(sheet->presentedViewController(), prompt->promptController());
}

TEST_F(RatingDialogTest, PictureOfThePrompt)
{
    static_cast<kit::View*>(host.view())->setBackgroundColor(QColor(0x2E, 0x7D, 0x32));
    auto prompt = make(appLike());
    prompt->significantUseOccurred(15);
    ASSERT_TRUE(prompt->checkAndShowPrompt(&host));
    kit::layoutIfNeeded(window.get());
    const QImage picture = kittest::render(window.get(), 2.0);
    ASSERT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("rating-prompt.png"))));

    auto pixel = [&](qreal x, qreal y) { return picture.pixelColor(QPointF(x * 2, y * 2).toPoint()); };
    // At logical (20, 20) the dimming covers the green host: green must fall below the host's 0x7D
    // yet stay above red.
    const QColor dimmed = pixel(20, 20);
    EXPECT_LT(dimmed.green(), 0x7D) << "the host shows through the dimming, darker";
    EXPECT_GT(dimmed.green(), dimmed.red());
    QWidget* rate = window->findChild<QWidget*>(QStringLiteral("ratingPrompt.rate"));
    ASSERT_NE(rate, nullptr);
    // The rate button's parent widget is taken as the card.
    const QRectF card = kit::frameIn(rate->parentWidget(), window.get());
    EXPECT_NEAR(card.center().x(), 195, 1) << "the card is centred";
    // Four points in from the card's left and thirty down must show its exact colour, with no
    // tolerance.
    EXPECT_EQ(pixel(card.left() + 4, card.top() + 30), QColor(0xF2, 0xF2, 0xF2)) << "the card's own colour";
    const QRectF button = kit::frameIn(rate, window.get());
    bool blue = false;
    // Half-point steps along the button's middle line reach each device pixel at 2× scale; the
    // loop stops at the first strongly blue pixel with little red.
    for (qreal x = button.left(); x < button.right() && !blue; x += 0.5)
        blue = pixel(x, button.center().y()).blue() > 0xC0 && pixel(x, button.center().y()).red() < 0x60;
    EXPECT_TRUE(blue) << "the rate button's title in the tint colour";
}

} // namespace
