// The attribution control as a user meets it: a "©" button that a click opens into the text of
// the sources' attributions, whose links a click opens in the browser.
#include "MapTestSupport.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include "map/MapView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using map::LatLng;
using map::MapView;
using namespace std::chrono_literals;

namespace maptest {

// Takes the addresses the desktop would open.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    OpenedLinks()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~OpenedLinks() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QList<QUrl> links;

public slots:
    void open(const QUrl& url) { links.append(url); }
};

} // namespace maptest

namespace {

const QColor kLinkColour(0x1a, 0x5f, 0xb4);

// The built-in basemap's layers, and a source whose data's licence asks for attribution.
QString styleFile(const QString& name, bool licensedData)
{
    const QString path = QDir(testsupport::outputDir()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray sources = R"("land": {"type": "geojson", "data": "builtin:land", "attribution": "Natural Earth"})";
    QByteArray layers = R"({"id": "sea", "type": "background", "paint": {"background-color": "#a9cbd9"}},
                           {"id": "land", "type": "fill", "source": "land", "paint": {"fill-color": "#f1eee6"}})";
    if (licensedData) {
        sources += R"x(, "streets": {"type": "geojson",
            "data": {"type": "LineString", "coordinates": [[30.2, 59.9], [30.45, 59.97]]},
            "attribution": "&copy; <a href=\"https://www.openstreetmap.org/copyright\" target=\"_blank\">OpenStreetMap</a> contributors<script>alert(1)</script> <b>&amp;</b> <a href='javascript:alert(2)'>friends</a>"})x";
        layers += R"(, {"id": "streets", "type": "line", "source": "streets", "paint": {"line-color": "#d08030", "line-width": 4}})";
    }
    file.write("{\"version\": 8, \"sources\": {" + sources + "}, \"layers\": [" + layers + "]}");
    return path;
}

// The ornaments a screen asks for when it wants none: the logo and the attribution button out
// of the view, the scale bar and the compass hidden.
map::OrnamentOptions hiddenOrnaments()
{
    map::OrnamentOptions options;
    options.logo.margins = {-1000, 0};
    options.attributionButton.margins = {-1000, 0};
    options.scaleBar.visible = false;
    options.compass.visible = false;
    return options;
}

// Where the first pixel of the colour of links is in `image`, or nothing.
std::optional<QPoint> linkPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (maptest::near(image.pixelColor(x, y), kLinkColour, 24))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

class MapViewAttributionTest : public ::testing::Test {
protected:
    MapViewAttributionTest() { QStandardPaths::setTestModeEnabled(true); }

    void open(const QString& style)
    {
        bag.dispose();
        mapTaps = 0;
        window = std::make_unique<QWidget>();
        window->resize(390, 500);
        view = new MapView({.styleAddress = style, .camera = {.center = LatLng{59.935, 30.32}, .zoom = 10}},
                           window.get());
        view->setGeometry(0, 0, 390, 500);
        view->setOrnamentOptions(hiddenOrnaments());
        window->show();
        touch = std::make_unique<kittest::TouchDriver>(window.get());
        bag.add(view->taps().subscribe([this](const LatLng&) { ++mapTaps; }));
    }

    QWidget* panel() const { return view->findChild<QWidget*>(QStringLiteral("attribution")); }

    // The button's place when the options leave it where it is by default.
    const QPointF button{390 - 8 - 11, 500 - 8 - 11};
    std::unique_ptr<QWidget> window;
    MapView* view = nullptr;
    std::unique_ptr<kittest::TouchDriver> touch;
    int mapTaps = 0;
    rx::DisposeBag bag;
};

TEST_F(MapViewAttributionTest, OnlyTheBuiltinBasemapKeepsAHiddenButtonHidden)
{
    const struct {
        const char* name;
        bool licensedData;
    } rows[] = {{"the built-in basemap alone", false}, {"data whose licence asks for attribution", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open(styleFile(QStringLiteral("map-attribution-%1.json").arg(int(row.licensedData)), row.licensedData));
        touch->tap(button);
        EXPECT_EQ(view->isShowingAttributions(), row.licensedData);
        EXPECT_EQ(mapTaps, row.licensedData ? 0 : 1) << "a tap where no button shows reaches the map";
        // The button's ring and sign are the only dark pixels of its corner.
        const QImage frame = view->grab().toImage();
        int dark = 0;
        for (int y = 500 - 8 - 22; y < 500 - 8; ++y) {
            for (int x = 390 - 8 - 22; x < 390 - 8; ++x)
                dark += qGray(frame.pixel(QPoint(x, y) * frame.devicePixelRatio())) < 110;
        }
        EXPECT_EQ(dark > 10, row.licensedData) << dark << " dark pixels";
    }
}

TEST_F(MapViewAttributionTest, TheButtonOpensTheTextWhoseLinksOpenInTheBrowser)
{
    maptest::OpenedLinks opened;
    open(styleFile(QStringLiteral("map-attribution-licensed.json"), true));
    ASSERT_TRUE(panel());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(view->attributions().size(), 2);

    touch->tap(button);
    ASSERT_TRUE(view->isShowingAttributions());
    ASSERT_TRUE(panel()->isVisible());
    const QRect box = panel()->geometry();
    EXPECT_LE(box.bottom(), button.y() - 11) << "above the button";
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), 390);

    // The picture at pixel ratio 2, while the window (of ratio 1) is not painted meanwhile.
    window->hide();
    QImage frame(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        view->render(&frame);
        if (view->lastFrameComplete())
            break;
        testsupport::spin(50ms);
    }
    EXPECT_TRUE(view->lastFrameComplete());
    window->show();
    ASSERT_TRUE(frame.save(QDir(testsupport::outputDir()).filePath("map-view-attribution-open.png")));
    const QColor inside = frame.pixelColor((box.topLeft() + QPoint(3, box.height() - 3)) * 2);
    EXPECT_TRUE(maptest::near(inside, Qt::white, 12)) << "the panel: " << maptest::describe(inside);

    // The link, as the user sees it: the words drawn in the colour of links.
    const auto link = linkPixel(panel()->grab().toImage());
    ASSERT_TRUE(link.has_value()) << "no link drawn";
    touch->advance(1s);
    touch->tap(panel()->mapTo(window.get(), QPointF(*link)));
    ASSERT_EQ(opened.links.size(), 1);
    EXPECT_EQ(opened.links.first(), QUrl(QStringLiteral("https://www.openstreetmap.org/copyright")));
    EXPECT_TRUE(view->isShowingAttributions()) << "a click in the panel leaves it open";
    EXPECT_EQ(mapTaps, 0);

    // A click on plain text opens nothing.
    touch->advance(1s);
    touch->tap(panel()->mapTo(window.get(), QPointF(box.width() - 4, box.height() - 4)));
    EXPECT_EQ(opened.links.size(), 1);

    touch->advance(1s);
    touch->tap(button);
    EXPECT_FALSE(view->isShowingAttributions());
    EXPECT_FALSE(panel()->isVisible());
}

} // namespace

#include "MapViewAttributionTest.moc"
