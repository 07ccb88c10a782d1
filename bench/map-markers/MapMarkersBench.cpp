// The map's marker images at device pixel ratio 2: the images of 10,000 photos with 99 distinct
// keys from a warm cache, beside a bare hash lookup of the same keys; and drawing one photo
// marker and one cluster marker from scratch, beside bare QPainter drawing of the same shapes.
// Each figure and its floor run by turns.
#include "Interleaved.h"

#include "app/Scenes/Map/MapAnnotationService.h"

#include "core/SettingsProviderService.h"
#include "kit/Image.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringBuilder>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <unordered_map>

namespace {

constexpr qreal kScale = 2.0;
constexpr int kPhotos = 10000;
constexpr std::array kDirections{core::ShotDirection::unknown,   core::ShotDirection::north,
                                 core::ShotDirection::northEast, core::ShotDirection::east,
                                 core::ShotDirection::eastSouth, core::ShotDirection::south,
                                 core::ShotDirection::southWest, core::ShotDirection::west,
                                 core::ShotDirection::northWest};

// 9 directions x 11 middle years = 99 keys, spans of different widths around each middle.
const QList<core::Photo>& photos()
{
    static const QList<core::Photo> list = [] {
        QList<core::Photo> made;
        for (int i = 0; i < kPhotos; ++i) {
            core::Photo p;
            p.id = i;
            p.direction = kDirections[size_t(i) % kDirections.size()];
            const int middle = 1900 + (i / 9) % 11 * 7;
            p.yearFrom = middle - i % 3;
            p.yearTo = middle + i % 3;
            made << p;
        }
        return made;
    }();
    return list;
}

std::unique_ptr<app::MapAnnotationService> makeService()
{
    static const bool fonts = ui::Fonts::registerFonts();
    Q_UNUSED(fonts);
    return std::make_unique<app::MapAnnotationService>(std::make_shared<core::SettingsProviderService>(), kScale);
}

QImage canvas(qreal side)
{
    const int pixels = int(std::ceil(side * kScale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(kScale);
    return image;
}

void BM_PhotoMarkersWarm(benchmark::State& state)
{
    const auto service = makeService();
    for (const core::Photo& p : photos())
        service->photoMarkerImage(p);
    for (auto _ : state) {
        for (const core::Photo& p : photos())
            benchmark::DoNotOptimize(service->photoMarkerImage(p));
    }
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

// The least a cache keyed by text can do: build the key, find it, hand out a copy of the image.
void BM_PhotoMarkersWarmFloor(benchmark::State& state)
{
    std::array<QString, kDirections.size()> texts;
    for (size_t i = 0; i < kDirections.size(); ++i)
        texts[i] = core::text(kDirections[i]);
    const QImage image = canvas(19);
    std::unordered_map<QString, QImage> cache;
    const auto key = [&](const core::Photo& p) -> QString {
        return QString::number((p.yearFrom + p.yearTo) / 2) % u'_' % texts[size_t(p.direction)];
    };
    for (const core::Photo& p : photos())
        cache.emplace(key(p), image);
    for (auto _ : state) {
        for (const core::Photo& p : photos()) {
            QImage found = cache.find(key(p))->second; // handed out by value, as the service does
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

// Each round starts with a new service (made outside the timing), so every image is drawn.
template <class Ask>
void coldRounds(benchmark::State& state, Ask&& ask)
{
    std::unique_ptr<app::MapAnnotationService> service;
    for (auto _ : state) {
        state.PauseTiming();
        service = makeService();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ask(*service));
    }
}

void BM_PhotoMarkerCold(benchmark::State& state)
{
    core::Photo p;
    p.direction = core::ShotDirection::northEast;
    p.yearFrom = 1900;
    p.yearTo = 1905;
    coldRounds(state, [&](app::MapAnnotationService& service) { return service.photoMarkerImage(p); });
}

void BM_PhotoMarkerColdFloor(benchmark::State& state)
{
    const QImage arrow = kit::Image::named(QStringLiteral("annotationPhotoArrow"))->displayBitmap();
    const QColor fill(217, 128, 82);
    for (auto _ : state) {
        QImage image = canvas(19);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.setPen(Qt::NoPen);
            painter.translate(9.5, 9.5);
            painter.rotate(45);
            painter.translate(-9.5, -9.5);
            painter.setBrush(fill);
            painter.drawEllipse(QRectF(0, 0, 19, 19));
            painter.drawImage(QRectF(4, 6, 11, 7), arrow);
        }
        benchmark::DoNotOptimize(image);
    }
}

void BM_ClusterMarkerCold(benchmark::State& state)
{
    core::Cluster cluster;
    cluster.count = 1902;
    coldRounds(state, [&](app::MapAnnotationService& service) { return service.clusterMarkerImage(cluster); });
}

// The font made once, outside the timing; measuring, two discs and the text inside it.
void BM_ClusterMarkerColdFloor(benchmark::State& state)
{
    makeService();
    QFont font(ui::Fonts::familyName());
    font.setPixelSize(13);
    const QString text = QStringLiteral("1902");
    for (auto _ : state) {
        const qreal side = std::ceil(QFontMetricsF(font).size(0, text).width()) + 20;
        QImage image = canvas(side);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x45, 0x21, 0x26, 102));
            painter.drawEllipse(QRectF(0, 0, side, side));
            painter.setBrush(QColor(0xD0, 0x2B, 0x29));
            painter.drawEllipse(QRectF(10, 10, side - 20, side - 20));
            painter.translate(0, side * 0.5 - 6.5);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(0, 0, side, side), Qt::AlignHCenter | Qt::AlignTop, text);
        }
        benchmark::DoNotOptimize(image);
    }
}

const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
const bool paired
    = interleaved::pair("BM_PhotoMarkersWarm", BM_PhotoMarkersWarm, "BM_PhotoMarkersWarmFloor", BM_PhotoMarkersWarmFloor, 0, setup)
    && interleaved::pair("BM_PhotoMarkerCold", BM_PhotoMarkerCold, "BM_PhotoMarkerColdFloor", BM_PhotoMarkerColdFloor, 0, setup)
    && interleaved::pair("BM_ClusterMarkerCold", BM_ClusterMarkerCold, "BM_ClusterMarkerColdFloor", BM_ClusterMarkerColdFloor, 0, setup);

} // namespace
