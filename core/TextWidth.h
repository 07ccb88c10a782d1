#pragma once

#include <QFont>
#include <QString>

namespace core {

// The width in points of `text` laid out in `font` in a box of the given height and unbounded
// width, rounded up to a whole number.
double width(const QString& text, double constrainedHeight, const QFont& font);

} // namespace core
