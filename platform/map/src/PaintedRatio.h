#pragma once

#include <QPaintEngine>
#include <QPainter>

namespace map::detail {

// The pixel ratio of what `painter` really paints on. A widget's painter reports the widget
// as its device even while QWidget::render() sends it into a picture of another density.
inline qreal paintedRatio(QPainter& painter)
{
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatio();
    return painter.device()->devicePixelRatio();
}

} // namespace map::detail
