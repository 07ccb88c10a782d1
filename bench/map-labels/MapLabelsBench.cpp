// Placing and painting the labels of one tile (512 x 512 pixels at ratio 2: 1024 x 1024): 150
// place names with halos, in three sizes, some wrapped, and 40 street names along gently curved
// streets, beside the floor: QPainter::drawText of the same texts at their points (a street's at
// its middle) in the same fonts and colours, without halos. The two run by turns (Interleaved.h).
#include "Interleaved.h"

#include "map/LabelPlacer.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const QRectF kTile(0, 0, 1024, 1024);

const char* const kPlaces[] = {
    "Schwabing", "Maxvorstadt", "Au-Haidhausen", "Sendling", "Giesing", "Neuhausen", "Nymphenburg", "Bogenhausen",
    "Ramersdorf", "Berg am Laim", "Trudering", "Milbertshofen", "Moosach", "Pasing", "Laim", "Westend",
    "Ludwigsvorstadt", "Isarvorstadt", "Lehel", "Altstadt", "Englischer Garten", "Theresienwiese", "Olympiapark",
    "Hauptbahnhof", "Marienplatz", "Viktualienmarkt", "Gärtnerplatz", "Odeonsplatz", "Königsplatz", "Sendlinger Tor",
};
const char* const kStreets[] = {
    "Leopoldstraße", "Ludwigstraße", "Prinzregentenstraße", "Maximilianstraße", "Sonnenstraße", "Lindwurmstraße",
    "Landsberger Straße", "Dachauer Straße", "Nymphenburger Straße", "Schleißheimer Straße", "Rosenheimer Straße",
    "Ismaninger Straße", "Tegernseer Landstraße", "Wittelsbacherstraße", "Frauenstraße", "Kaufingerstraße",
};

struct Tile {
    std::vector<map::Label> labels;
};

const Tile& tile()
{
    static const Tile made = [] {
        Tile t;
        QRandomGenerator random(42);
        QFont fonts[3];
        const int sizes[3] = {12, 14, 17};
        for (int i = 0; i < 3; ++i) {
            fonts[i] = QFont(QStringLiteral("Inter"));
            fonts[i].setPixelSize(sizes[i]);
            fonts[i].setWeight(i == 2 ? QFont::DemiBold : QFont::Normal);
        }
        // Place names on a jittered grid of 15 rows of 10 so that most are shown.
        for (int i = 0; i < 150; ++i) {
            map::Label label;
            label.text = QString::fromUtf8(kPlaces[random.bounded(int(std::size(kPlaces)))]);
            label.font = fonts[i % 3];
            label.point = QPointF(60 + (i % 10) * 100 + random.bounded(8.0), 30 + (i / 10) * 68 + random.bounded(6.0));
            label.maxWidth = 100;
            label.color = QColor(0x33, 0x33, 0x55);
            label.haloColor = Qt::white;
            label.haloWidth = 2;
            t.labels.push_back(label);
        }
        // Streets: gentle arcs across the tile, two in a row between the place names.
        QFont streetFont(QStringLiteral("Inter"));
        streetFont.setPixelSize(12);
        for (int i = 0; i < 40; ++i) {
            map::Label label;
            label.text = QString::fromUtf8(kStreets[random.bounded(int(std::size(kStreets)))]);
            label.placement = map::SymbolPlacement::Line;
            label.font = streetFont;
            label.spacing = 500;
            label.color = QColor(0x44, 0x44, 0x44);
            label.haloColor = Qt::white;
            label.haloWidth = 1.5;
            // Between the rows of place names.
            const QPointF start(30 + (i % 2) * 500 + random.bounded(40.0), 62 + (i / 2) * 68 * 14 / 20.0);
            const qreal length = 300 + random.bounded(150.0);
            const qreal angle = random.bounded(0.1) - 0.05;
            for (int k = 0; k <= 12; ++k) {
                const qreal s = k / 12.0;
                label.line << start + QPointF(std::cos(angle), std::sin(angle)) * length * s
                                  + QPointF(0, 4 * std::sin(s * M_PI));
            }
            t.labels.push_back(label);
        }
        return t;
    }();
    return made;
}

QImage& canvas()
{
    static QImage image(kTile.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    return image;
}

void PlaceAndPaintLabels(benchmark::State& state)
{
    int shown = 0;
    for (auto _ : state) {
        canvas().fill(Qt::transparent);
        map::LabelPlacer placer(kTile);
        for (const map::Label& label : tile().labels)
            placer.place(label);
        QPainter painter(&canvas());
        placer.paint(painter);
        shown = placer.placedCount();
    }
    state.counters["shown"] = shown;
}

void FloorDrawText(benchmark::State& state)
{
    for (auto _ : state) {
        canvas().fill(Qt::transparent);
        QPainter painter(&canvas());
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (const map::Label& label : tile().labels) {
            painter.setFont(label.font);
            painter.setPen(label.color);
            const QPointF at = label.line.isEmpty() ? label.point : label.line[label.line.size() / 2];
            painter.drawText(at, label.text);
        }
    }
    state.counters["shown"] = double(tile().labels.size());
}

const bool paired = interleaved::pair("PlaceAndPaintLabels", PlaceAndPaintLabels, "FloorDrawText", FloorDrawText, 2.0,
                                      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.2); });

} // namespace
