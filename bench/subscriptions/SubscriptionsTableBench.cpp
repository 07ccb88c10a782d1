// The subscriptions list with many rows: each iteration makes the screen, applies a snapshot of
// 1,000 subscriptions to its table as the screen's binding does (animating the differences) and
// scrolls from top to bottom in a fling (100 points a step, or two seconds of frames), painting a
// frame at every step; the same work for 10 subscriptions is the baseline, run by turns. A run that
// ever holds more cells than fit on the screen (plus the one being reused) fails: only visible rows
// may have cells.
#include "app/Scenes/Subscriptions/GrocDataSource.h"
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsViewModelImpl.h"
#include "app/Scenes/Subscriptions/Subviews/SubscriptionCell.h"

#include "kit/TableView.h"
#include "kit/View.h"

#include "Interleaved.h"
#include "PaintFrame.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 390;
constexpr int kHeight = 844;

// A view model whose streams never emit: the benchmark applies the snapshot itself.
class QuietViewModel final : public app::SubscriptionsViewModel {
public:
    void deleteSubscription(const core::Subscription&) override {}
    void openSubscription(const core::Subscription&) override {}
    void close() override {}
    rx::Observable<QString> error() const override { return m_error.asObservable(); }
    rx::BehaviorSubject<app::SubscriptionsSnapshot> snapshot() const override { return m_snapshot; }
    rx::BehaviorSubject<bool> isLoading() const override { return m_isLoading; }

private:
    rx::PublishSubject<QString> m_error;
    rx::BehaviorSubject<app::SubscriptionsSnapshot> m_snapshot{app::SubscriptionsSnapshot()};
    rx::BehaviorSubject<bool> m_isLoading{false};
};

// Subscriptions as the list shows them: every seventh title wraps, every third has new photos.
QList<core::Subscription> subscriptions(int count)
{
    QList<core::Subscription> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        core::Subscription s;
        s.id = QString::number(i);
        s.params = {QStringLiteral("photo.getByBounds"), QStringLiteral("{}")};
        s.token = QStringLiteral("token");
        s.url = QStringLiteral("http://127.0.0.1/api2");
        s.title = i % 7 == 0 ? QStringLiteral("Nevsky Prospekt, Saint Petersburg, Russia, near the bridge %1").arg(i)
                             : QStringLiteral("Palace Square %1").arg(i);
        s.date = QDateTime::fromSecsSinceEpoch(1'678'000'000 + i * 3600, Qt::UTC);
        s.originalCount = i;
        s.newCount = i % 3 == 0 ? std::optional<qint64>(i % 11) : std::nullopt;
        list.append(s);
    }
    return list;
}

void SubscriptionsTableApplyAndScroll(benchmark::State& state, int rows)
{
    const app::SubscriptionsSnapshot snapshot = app::SubscriptionsViewModelImpl::makeSnapshot(subscriptions(rows));
    int64_t mostVisible = 0;
    int64_t mostCells = 0;
    int64_t shortestRow = std::numeric_limits<int64_t>::max();
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<app::SubscriptionsVC>(std::make_shared<QuietViewModel>());
        screen->view()->resize(kWidth, kHeight);
        static_cast<kit::View*>(screen->view())->runLayoutPass();
        kit::TableView* table = screen->tableView();
        if (table->height() != kHeight) {
            state.SkipWithError("the table does not fill the screen");
            break;
        }
        state.ResumeTiming();

        screen->dataSource().apply(snapshot, true);
        for (qreal y = 0, step = flingStep(table->maximumContentOffset().y());; y += step) {
            table->setContentOffset(QPointF(0, y));
            paintFrame(*screen->view());
            mostVisible = std::max<int64_t>(mostVisible, int64_t(table->visibleCells().size()));
            if (table->contentOffset().y() >= table->maximumContentOffset().y())
                break;
        }

        state.PauseTiming();
        mostCells = std::max<int64_t>(mostCells, table->findChildren<app::SubscriptionCell*>().size());
        for (int row = 0; row < table->numberOfRows(0); ++row)
            shortestRow = std::min<int64_t>(shortestRow, int64_t(table->rectForRow({0, row}).height()));
        screen.reset();
        state.ResumeTiming();
    }
    // A screenful of rows, counted at the height of the shortest row or at the estimate the
    // table fills the screen with before it has measured (whichever is lower), plus a row partly
    // shown at each edge: the most cells a run may make, whatever the number of rows.
    const qreal estimated = kit::TableView::defaultRowHeight;
    const auto screenful = [](qreal rowHeight) { return int64_t(std::ceil(kHeight / rowHeight)) + 2; };
    if (mostVisible > screenful(qreal(std::max<int64_t>(shortestRow, 1))))
        state.SkipWithError("more rows shown at once than fit on the screen");
    else if (mostCells > std::min<int64_t>(screenful(std::min<qreal>(qreal(shortestRow), estimated)), rows))
        state.SkipWithError("more cells than a screenful of rows");
    state.counters["rows"] = rows;
    state.counters["most_visible_at_once"] = double(mostVisible);
    state.counters["cells_made"] = double(mostCells);
}

const bool paired = interleaved::pair(
    "SubscriptionsTableApplyAndScroll/rows1000", [](benchmark::State& state) { SubscriptionsTableApplyAndScroll(state, 1000); },
    "SubscriptionsTableApplyAndScroll/rows10", [](benchmark::State& state) { SubscriptionsTableApplyAndScroll(state, 10); }, 0,
    [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); });

} // namespace
