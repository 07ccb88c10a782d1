// Kit's lists with many rows: a table of 1,000 rows whose cells size themselves by their rules, and
// a three-column grid of 10,000 square items in a flow layout. Each iteration applies the snapshot
// to a new list and scrolls it from top to bottom in a fling (100 points a step, or two seconds of
// frames), painting a frame at every step; the same work for 10 items is the baseline, run by
// turns. The counters tell how many cells existed at most and how many were ever made: only the
// visible ones.
#include "kit/Anchors.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewDelegateFlowLayout.h"
#include "kit/CollectionViewFlowLayout.h"
#include "kit/DiffableDataSource.h"
#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TableViewDiffableDataSource.h"

#include "Interleaved.h"
#include "PaintFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

namespace {

constexpr int kWidth = 375;
constexpr int kHeight = 667;

std::vector<int> numbers(int count)
{
    std::vector<int> items(static_cast<size_t>(count));
    std::iota(items.begin(), items.end(), 0);
    return items;
}

// A title that wraps and a one-line detail under it, as a list of places would show.
class TitleCell : public kit::TableViewCell {
public:
    TitleCell()
        : title(new kit::Label(this))
        , detail(new kit::Label(this))
    {
        title->setNumberOfLines(0);
        kit::place(title).leading(kit::leadingOf(this), 16).trailing(kit::trailingOf(this), -32).top(kit::topOf(this), 8);
        kit::place(detail).leading(kit::leadingOf(this), 16).top(kit::bottomOf(title), 24).bottom(kit::bottomOf(this), -8);
    }
    kit::Label* title;
    kit::Label* detail;
};

// Scrolls `view` from its top to its bottom, a frame painted at every step, and notes the most
// cells it held at once.
template <class View, class Count>
void scrollThrough(View* view, Count visible, int64_t& mostVisible)
{
    for (qreal y = 0, step = flingStep(view->maximumContentOffset().y());; y += step) {
        view->setContentOffset(QPointF(0, y));
        paintFrame(*view);
        mostVisible = std::max<int64_t>(mostVisible, int64_t(visible()));
        if (view->contentOffset().y() >= view->maximumContentOffset().y())
            break;
    }
}

void TableApplyAndScroll(benchmark::State& state, int rows)
{
    int64_t mostVisible = 0;
    int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<kit::TableView>();
        table->resize(kWidth, kHeight);
        table->registerCell("Title", [&made] {
            ++made;
            return new TitleCell();
        });
        kit::TableViewDiffableDataSource<int, int> source(
            table.get(), [](kit::TableView* view, const kit::IndexPath& path, int item) {
                auto* cell = static_cast<TitleCell*>(view->dequeueReusableCell("Title", path));
                cell->title->setText(item % 7 == 0 ? QStringLiteral("A place whose name is long enough to wrap onto a second line %1").arg(item)
                                                   : QStringLiteral("Place %1").arg(item));
                cell->detail->setText(QStringLiteral("%1 photos").arg(item));
                return cell;
            });
        kit::TableViewDiffableDataSource<int, int>::Snapshot snapshot;
        snapshot.appendSections({0});
        snapshot.appendItems(numbers(rows));
        state.ResumeTiming();

        source.apply(snapshot, false);
        scrollThrough(table.get(), [&table] { return table->visibleCells().size(); }, mostVisible);

        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["most_cells_at_once"] = double(mostVisible);
    state.counters["cells_made_per_run"] = double(made) / double(state.iterations());
}

// Three square columns 16 points apart, as the photo grids have.
class Grid : public kit::CollectionViewDelegateFlowLayout {
public:
    std::optional<QSizeF> sizeForItem(kit::CollectionView* view, kit::CollectionViewLayout*, const kit::IndexPath&) override
    {
        const qreal side = (view->width() - 64) / 3;
        return QSizeF(side, side);
    }
    std::optional<QMarginsF> insetForSection(kit::CollectionView*, kit::CollectionViewLayout*, int) override
    {
        return QMarginsF(16, 16, 16, 0);
    }
    std::optional<qreal> minimumLineSpacing(kit::CollectionView*, kit::CollectionViewLayout*, int) override { return 16; }
    std::optional<qreal> minimumInteritemSpacing(kit::CollectionView*, kit::CollectionViewLayout*, int) override
    {
        return 16;
    }
};

void GridApplyAndScroll(benchmark::State& state, int items)
{
    int64_t mostVisible = 0;
    int64_t made = 0;
    Grid grid;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<kit::CollectionView>(new kit::CollectionViewFlowLayout());
        view->resize(kWidth, kHeight);
        view->setDelegate(&grid);
        view->registerCell("Photo", [&made] {
            ++made;
            return new kit::CollectionViewCell();
        });
        kit::DiffableDataSource<int, int> source(view.get(), [](kit::CollectionView* v, const kit::IndexPath& path, int) {
            return v->dequeueReusableCell("Photo", path);
        });
        kit::DiffableDataSource<int, int>::Snapshot snapshot;
        snapshot.appendSections({0});
        snapshot.appendItems(numbers(items));
        state.ResumeTiming();

        source.apply(snapshot, false);
        view->invalidateLayout();
        scrollThrough(view.get(), [&view] { return view->visibleCells().size(); }, mostVisible);

        state.PauseTiming();
        view->setDelegate(nullptr);
        view.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = items;
    state.counters["most_cells_at_once"] = double(mostVisible);
    state.counters["cells_made_per_run"] = double(made) / double(state.iterations());
}

const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
const bool paired = interleaved::pair("TableApplyAndScroll/rows1000", [](benchmark::State& state) { TableApplyAndScroll(state, 1000); },
                                      "TableApplyAndScroll/rows10", [](benchmark::State& state) { TableApplyAndScroll(state, 10); }, 0, setup)
    && interleaved::pair("GridApplyAndScroll/items10000", [](benchmark::State& state) { GridApplyAndScroll(state, 10000); },
                         "GridApplyAndScroll/items10", [](benchmark::State& state) { GridApplyAndScroll(state, 10); }, 0, setup);

} // namespace
