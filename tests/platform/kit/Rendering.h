#pragma once

#include <QImage>

class QWidget;

namespace kittest {

// `widget` and everything in it, drawn at `scale` pixels per point onto a transparent picture.
QImage render(QWidget* widget, qreal scale = 1.0);

} // namespace kittest
