#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace kit {
class CollectionView;
}

// What scrolling a paging collection view costs, measured the same way for every layout.

// The layout's element query for the visible rectangle; counter "elements": how many it answers.
void measureElementQuery(benchmark::State& state, const kit::CollectionView& view);

// A page change: the offset moves one page of `pageWidth` on and back by turns, each move
// recomputing the layout and reusing and placing the views, and a frame painted; counter
// "visible_cells".
void measurePageChange(benchmark::State& state, kit::CollectionView& view, qreal pageWidth);
