#pragma once

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>

// Draws one frame of a widget and its children, as the screen would show it, into an image of
// the widget's size at device pixel ratio 2 (kept for the next frame).
inline void paintFrame(QWidget& widget)
{
    static QImage frame;
    const QSize size = widget.size() * 2;
    if (frame.size() != size) {
        frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(2);
    }
    frame.fill(Qt::white);
    widget.render(&frame, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    benchmark::DoNotOptimize(frame.constBits());
}

// The step of a fast scroll (a fling) over `distance` points, one painted frame per step: 100
// points, or as much more as takes the scroll to its end in two seconds of frames at 60 a second.
inline qreal flingStep(qreal distance)
{
    constexpr qreal kStep = 100;
    constexpr int kFrames = 120;
    return std::max(kStep, distance / kFrames);
}
