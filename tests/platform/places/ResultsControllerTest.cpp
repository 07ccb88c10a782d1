#include "PlacesBackend.h"

#include "kit/View.h"
#include "places/AutocompleteResultsController.h"
#include "places/PlacesClient.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>

using namespace places;
using namespace std::chrono_literals;

namespace {

class RecordingDelegate final : public AutocompleteResultsDelegate {
public:
    void didAutocomplete(AutocompleteResultsController*, const Place& place) override { picked.append(place); }
    void didFailAutocomplete(AutocompleteResultsController*, const base::Error& error) override { failures.append(error); }

    QList<Place> picked;
    QList<base::Error> failures;
};

class ResultsControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PlacesBackend::process().isRunning()) << PlacesBackend::process().errorString().toStdString(); }

    void open(const QString& key = QString::fromLatin1(PlacesBackend::kKey))
    {
        controller = std::make_unique<AutocompleteResultsController>(std::make_shared<PlacesClient>(PlacesBackend::configuration(key)), 1ms);
        controller->setDelegate(delegate);
        controller->view()->resize(390, 420);
        controller->view()->show();
        controller->searchField()->setFocus();
    }

    QListWidget* list() const { return controller->view()->findChild<QListWidget*>(); }

    // Types `text` key by key into the search field and waits for predictions that include `placeId`.
    bool typeAndWaitFor(const QString& text, const QString& placeId)
    {
        QTest::keyClicks(controller->searchField(), text);
        return testsupport::waitUntil(
            [&] {
                const auto& shown = controller->predictions();
                return list()->count() == shown.size()
                    && std::ranges::any_of(shown, [&](const Prediction& p) { return p.placeId == placeId; });
            },
            10s);
    }

    int rowOf(const QString& placeId) const
    {
        const auto& shown = controller->predictions();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown[row].placeId == placeId)
                return row;
        }
        return -1;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<AutocompleteResultsController> controller;
};

TEST_F(ResultsControllerTest, APredictionPickedByMouseOrTouchReachesTheDelegate)
{
    enum class Input { mouse, touch };
    struct Case {
        const char* name;
        Input input;
        const char* typed;
        const char* placeId;
        const char* expectedName;
        bool hasViewport; // without one, the map centres on the coordinate
    };
    const Case cases[] = {
        {"mouse click", Input::mouse, "pal", "sample-palace-square", "Palace Square", false},
        {"finger tap", Input::touch, "red", "sample-red-square", "Red Square", true},
    };
    static QPointingDevice* touchscreen = QTest::createTouchDevice();
    for (const Case& c : cases) {
        delegate->picked.clear();
        open();
        ASSERT_TRUE(typeAndWaitFor(c.typed, c.placeId)) << c.name;
        const int row = rowOf(c.placeId);
        const QPoint point = list()->visualItemRect(list()->item(row)).center();
        if (c.input == Input::mouse) {
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
        } else {
            QTest::touchEvent(list()->viewport(), touchscreen).press(0, point);
            QTest::touchEvent(list()->viewport(), touchscreen).release(0, point);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->picked.isEmpty(); }, 10s)) << c.name;
        EXPECT_EQ(delegate->picked.first().placeId, c.placeId) << c.name;
        EXPECT_EQ(delegate->picked.first().name, c.expectedName) << c.name;
        EXPECT_EQ(delegate->picked.first().viewport.has_value(), c.hasViewport) << c.name;
        EXPECT_TRUE(delegate->failures.isEmpty()) << c.name;
    }
}

TEST_F(ResultsControllerTest, ArrowKeysAndReturnPickAPrediction)
{
    open();
    ASSERT_TRUE(typeAndWaitFor("fij", "sample-fiji"));
    ASSERT_EQ(rowOf("sample-fiji"), 0);
    QTest::keyClick(controller->searchField(), Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(controller->searchField(), Qt::Key_Up);
    EXPECT_EQ(list()->currentRow(), 0) << "the first row stays marked";
    QTest::keyClick(controller->searchField(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->picked.isEmpty(); }, 10s));
    const Place& fiji = delegate->picked.first();
    ASSERT_TRUE(fiji.viewport.has_value());
    EXPECT_TRUE(fiji.viewport->crossesAntimeridian());
    EXPECT_EQ(fiji.viewport->low, (Coordinate{-21.0, 176.8}));
    EXPECT_EQ(fiji.viewport->high, (Coordinate{-12.4, -178.2}));
}

TEST_F(ResultsControllerTest, AFailureReachesTheDelegateAndTheSearchStaysOpen)
{
    open("wrong-key-Zk81pQ");
    QTest::keyClicks(controller->searchField(), "pa");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->failures.isEmpty(); }, 10s));
    EXPECT_EQ(delegate->failures.first().localizedDescription(), "API key not valid. Please pass a valid API key.");
    EXPECT_TRUE(controller->view()->isVisible());
    EXPECT_EQ(controller->searchField()->text(), "pa");
    EXPECT_TRUE(delegate->picked.isEmpty());
}

// The colours the map screen gives the search, over a picture of the map.
TEST_F(ResultsControllerTest, PictureOfTheResultsInTheMapScreensColours)
{
    const QColor yellow("#DECD71");
    const QColor map("#7FA7C9");
    open();
    auto* root = static_cast<kit::View*>(controller->view());
    QColor nearBlack("#181E24");
    nearBlack.setAlphaF(0.7f);
    root->setBackgroundColor(nearBlack);
    controller->setTableCellBackgroundColor(Qt::transparent);
    controller->setPrimaryTextColor(Qt::white);
    controller->setSecondaryTextColor(Qt::white);
    controller->setPrimaryTextHighlightColor(yellow);
    controller->setTableCellSeparatorColor(Qt::white);
    QPalette field = controller->searchField()->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, Qt::white);
    controller->searchField()->setPalette(field);
    ASSERT_TRUE(typeAndWaitFor("pa", "sample-paris"));

    const qreal scale = 2;
    QImage image((QSizeF(root->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(map);
    root->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString path = QDir(testsupport::outputDir()).filePath("places-results-controller.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
    };
    const auto pixel = [&](QPointF point) { return image.pixelColor((point * scale).toPoint()); };
    const auto anyPixel = [&](QRectF rect, const std::function<bool(QColor)>& wanted) {
        const QRect pixels = QRectF(rect.topLeft() * scale, rect.size() * scale).toRect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (wanted(image.pixelColor(x, y)))
                    return true;
            }
        }
        return false;
    };

    const QRect firstRow = list()->visualItemRect(list()->item(0)).translated(list()->mapTo(root, QPoint()));
    const QColor overMap = QColor::fromRgbF(0.7f * nearBlack.redF() + 0.3f * map.redF(), 0.7f * nearBlack.greenF() + 0.3f * map.greenF(),
                                            0.7f * nearBlack.blueF() + 0.3f * map.blueF());
    // Clear cells show the dimmed map through them.
    EXPECT_TRUE(near(pixel(QPointF(firstRow.right() - 4, firstRow.top() + 4)), overMap)) << "cell background";
    // "Pa" of "Palace Square" in yellow, the rest of it in white.
    const QRectF primary(firstRow.left() + 16, firstRow.top(), firstRow.width() / 2.0, firstRow.height() / 2.0);
    EXPECT_TRUE(anyPixel(primary, [&](QColor c) { return near(c, yellow); })) << "highlighted part";
    EXPECT_TRUE(anyPixel(primary, [&](QColor c) { return near(c, Qt::white); })) << "primary text";
    const QRectF secondary(firstRow.left() + 16, firstRow.center().y(), firstRow.width() / 2.0, firstRow.height() / 2.0 - 2);
    EXPECT_TRUE(anyPixel(secondary, [&](QColor c) { return near(c, Qt::white); })) << "secondary text";
    EXPECT_FALSE(anyPixel(secondary, [&](QColor c) { return near(c, yellow); })) << "the secondary text is not highlighted";
    // The separator: a white line under the row, from the text's inset on.
    EXPECT_TRUE(near(pixel(QPointF(firstRow.center().x(), firstRow.bottom() + 0.5)), Qt::white)) << "separator";
    EXPECT_FALSE(near(pixel(QPointF(4, firstRow.bottom() + 0.5)), Qt::white)) << "separator inset";
}

} // namespace
