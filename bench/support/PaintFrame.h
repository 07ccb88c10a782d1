#pragma once

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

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
