#pragma once

#include "kit/IndexPath.h"

namespace kit {

class TableView;
class TableViewCell;

// What a table view asks about its rows. A row's position is an IndexPath (section, item = row).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView*) const { return 1; }
    virtual int numberOfRows(TableView*, int section) const = 0;
    // A configured cell for the row, usually from TableView::dequeueReusableCell(); null shows nothing.
    virtual TableViewCell* cellForRow(TableView*, const IndexPath& path) = 0;
};

} // namespace kit
