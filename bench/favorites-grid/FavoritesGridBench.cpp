// The favourites screen with 10,000 favourites: from the provider publishing its list to the grid
// showing it (the view model's snapshot, the hop to the main thread, the apply), then a scroll from
// top to bottom in a fling (100 points a step, or two seconds of frames) with the events of each
// step handled (the previews, already in the memory cache, arrive there) and a frame painted. The
// same work for 10 favourites is the floor, run by turns. Every run checks that only visible cells
// exist: at no step more cells than fit on the screen, and no more cells made than that in the
// whole run.
#include "Interleaved.h"
#include "PaintFrame.h"

#include "app/Scenes/Favorites/FavoritesPhotoCell.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Favorites/FavoritesViewModelImpl.h"

#include "core/FavoritesProviderLayer.h"
#include "images/ImageManager.h"
#include "kit/CollectionView.h"
#include "kit/View.h"
#include "reactive/BehaviorSubject.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 375;
constexpr int kHeight = 667;

// A provider whose list the benchmark publishes.
class ListProvider final : public core::FavoritesProviderLayer {
public:
    rx::Observable<QList<core::Photo>> listObserver() const override { return m_list.asObservable(); }
    QList<core::Photo> list() const override { return m_list.value(); }
    bool isFavorite(qint64) override { return false; }
    void addFavorite(const core::Photo&, base::Completion<void> completion) override { completion({}); }
    void removeFavorite(const core::Photo&, base::Completion<void> completion) override { completion({}); }
    void publish(QList<core::Photo> list) { m_list.onNext(std::move(list)); }

private:
    rx::BehaviorSubject<QList<core::Photo>> m_list{QList<core::Photo>{}};
};

// A small preview as a data address, loaded once so that every cell finds it in the memory cache.
QUrl cachedPreview()
{
    static const QUrl address = [] {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor(0xC0, 0x90, 0x60));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QUrl url(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        QObject target;
        bool done = false;
        images::ImageManager::shared().load(&target, url, {}, {}, {}, [&done](base::Result<QImage>) { done = true; });
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return url;
    }();
    return address;
}

QList<core::Photo> photos(int count)
{
    const QUrl preview = cachedPreview();
    QList<core::Photo> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        core::Photo p;
        p.id = 100000 + i;
        p.location = {59.9 + i * 1e-5, 30.3};
        p.title = QStringLiteral("Photo %1").arg(i);
        p.thumb = preview;
        p.file = preview;
        p.yearFrom = 1900;
        p.yearTo = 1910;
        list.append(p);
    }
    return list;
}

// The most cells a 375 x 667 grid of three columns can show at once: the rows that meet the
// screen, each of three items.
int visibleCapacity()
{
    const qreal side = app::FavoritesVC::itemSide(kWidth, app::FavoritesVC::kPhoneColumns);
    const int rows = int(std::ceil(kHeight / (side + app::FavoritesVC::kSpacing))) + 1;
    return rows * app::FavoritesVC::kPhoneColumns;
}

void FavoritesGridApplyAndScroll(benchmark::State& state, int count)
{
    QStandardPaths::setTestModeEnabled(true); // the image cache's folder
    const QList<core::Photo> list = photos(count);
    if (!images::ImageManager::shared().memoryCachedImage(cachedPreview())) {
        state.SkipWithError("the preview did not reach the memory cache");
        return;
    }
    const int capacity = visibleCapacity();
    int64_t mostAtOnce = 0;
    int64_t mostMade = 0;
    double applyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto provider = std::make_shared<ListProvider>();
        auto viewModel = std::make_shared<app::FavoritesViewModelImpl>(app::MainRouter(), provider);
        auto screen = std::make_unique<app::FavoritesVC>(viewModel);
        screen->view()->resize(kWidth, kHeight);
        static_cast<kit::View*>(screen->view())->runLayoutPass();
        kit::CollectionView* grid = screen->collectionView();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer applying;
        applying.start();
        provider->publish(list);
        while (screen->dataSource().snapshot().numberOfItems() != count)
            QCoreApplication::processEvents();
        applyMs += double(applying.nsecsElapsed()) / 1e6;
        for (qreal y = 0, step = flingStep(grid->maximumContentOffset().y());; y += step) {
            grid->setContentOffset(QPointF(0, y));
            QCoreApplication::processEvents();
            paintFrame(*screen->view());
            mostAtOnce = std::max<int64_t>(mostAtOnce, int64_t(grid->visibleCells().size()));
            if (grid->contentOffset().y() >= grid->maximumContentOffset().y())
                break;
        }

        state.PauseTiming();
        const auto made = grid->findChildren<app::FavoritesPhotoCell*>().size();
        mostMade = std::max<int64_t>(mostMade, int64_t(made));
        const std::vector<kit::IndexPath> shown = grid->indexPathsForVisibleItems();
        const bool scrolledToEnd = !shown.empty() && shown.back().item == count - 1;
        screen.reset();
        viewModel.reset();
        state.ResumeTiming();
        if (!scrolledToEnd) {
            state.SkipWithError("the scroll did not reach the last photo");
            return;
        }
        if (mostAtOnce > capacity || mostMade > capacity) {
            state.SkipWithError("cells exist beyond the visible ones");
            return;
        }
    }
    state.counters["photos"] = count;
    state.counters["most_cells_at_once"] = double(mostAtOnce);
    state.counters["cells_made"] = double(mostMade);
    state.counters["visible_capacity"] = capacity;
    state.counters["apply_ms"] = applyMs / double(state.iterations());
}

const bool paired
    = interleaved::pair(
          "FavoritesGridApplyAndScroll/photos10000", [](benchmark::State& state) { FavoritesGridApplyAndScroll(state, 10000); },
          "FavoritesGridApplyAndScroll/photos10", [](benchmark::State& state) { FavoritesGridApplyAndScroll(state, 10); }, 0,
          [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); })
    && interleaved::perUnit("FavoritesGridApplyAndScroll/photos10000", "FavoritesGridApplyAndScroll/photos10", 9990,
                            "further photo");

} // namespace
