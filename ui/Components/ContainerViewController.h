#pragma once

#include "kit/ViewController.h"

#include <QMarginsF>

namespace ui {

// A screen that can be hosted in a table row (ContainerCell): it tells the row how much room its
// view wants. Subclasses override what they need; the defaults fill the row.
class ContainerViewController : public kit::ViewController {
    Q_OBJECT
public:
    using kit::ViewController::ViewController;

    // A fixed height for the view; 0 (the default) sets none, so the view's own rules decide.
    virtual qreal cellHeight() const { return 0; }
    // Room between the view and the row's content view on each side; none by default.
    virtual QMarginsF cellInsets() const { return {}; }
};

} // namespace ui
