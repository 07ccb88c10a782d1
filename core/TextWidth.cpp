#include "core/TextWidth.h"

#include <QFontMetricsF>

#include <cmath>

namespace core {

double width(const QString& text, double constrainedHeight, const QFont& font)
{
    Q_UNUSED(constrainedHeight);  // the width does not depend on the box's height
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.size(0, text).width());
}

} // namespace core
