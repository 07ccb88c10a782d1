#pragma once

#include "kit/AttributedString.h"

#include <QTextLayout>

#include <memory>

namespace kit::detail {

// One text laid out in lines, the common ground of labels, measurement and hit tests.
struct TextLayoutRequest {
    AttributedString text;
    QFont font;               // for runs without a font of their own
    QColor color = Qt::black; // for runs without a colour of their own
    qreal width = 0;          // 0 or less: unlimited (lines break only at line breaks)
    int maximumLines = 0;     // 0: unlimited
    qreal maximumHeight = 0;  // 0 or less: unlimited
    bool wrap = true;
    bool includeLeading = true;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal padding = 0;        // empty room at both ends of every line
};

struct LaidOutText {
    std::shared_ptr<QTextLayout> layout;
    QSizeF size;
    int lineCount = 0;
    qreal ascent = 0; // of the first line
};

LaidOutText layoutText(const TextLayoutRequest& request);

// The index of the character nearest to `point`: on the line at that height (the first or last
// line above or below them all), the character under it, or the line's first or last one.
int characterIndexAt(const LaidOutText& text, const QPointF& point);

} // namespace kit::detail
