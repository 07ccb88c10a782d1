/*
 * Lays out rich text with QTextLayout and maps points back to character indices. layoutText()
 * wraps only when a positive width is given and stops at a line-count or height limit. It returns
 * the shared layout with the line count, the first line's ascent and a size of the widest natural
 * line by the total height. characterIndexAt() reads the lines of that result.
 */
#include "TextEngine.h"

#include <QTextOption>

namespace kit::detail {
namespace {

// Used when no width is given, so lines then break only at forced separators.
constexpr qreal unlimitedLineWidth = 1e7;

} // namespace

LaidOutText layoutText(const TextLayoutRequest& request)
{
    LaidOutText result;
    result.size = QSizeF(0, 0);
    if (request.text.isEmpty())
        return result;
    QString text = request.text.string();
    // QTextLayout breaks a line at QChar::LineSeparator, so each newline becomes a forced break
    // within one paragraph.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    auto layout = std::make_shared<QTextLayout>(text, request.font);
    layout->setFormats(request.text.formats(request.font, request.color));
    const bool limited = request.width > 0;
    QTextOption option;
    option.setWrapMode(limited && request.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Alignment applies only with a real width; against the huge unlimited width, centred text
    // would land far off.
    option.setAlignment(limited ? request.alignment : Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);

    // Width 200 with padding 8 leaves 184 per line, and each line starts at x = 8.
    const qreal lineWidth = limited ? qMax<qreal>(0, request.width - 2 * request.padding) : unlimitedLineWidth;
    qreal y = 0;
    qreal widest = 0;
    layout->beginLayout();
    for (;;) {
        // A maximumLines of zero or less means no limit.
        if (request.maximumLines > 0 && result.lineCount == request.maximumLines)
            break;
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(request.includeLeading);
        line.setLineWidth(lineWidth);
        // The first line is always kept. With maximumHeight 40 and 18-high lines, lines end at 18
        // and 36, and a third would end at 54, so layout stops.
        if (request.maximumHeight > 0 && result.lineCount > 0 && y + line.height() > request.maximumHeight + 1e-6)
            break;
        line.setPosition(QPointF(request.padding, y));
        if (result.lineCount == 0)
            result.ascent = line.ascent();
        y += line.height();
        widest = qMax(widest, line.naturalTextWidth());
        ++result.lineCount;
    }
    layout->endLayout();
    result.layout = std::move(layout);
    // The width is the widest line's natural width, without padding.
    result.size = QSizeF(widest, y);
    return result;
}

int characterIndexAt(const LaidOutText& text, const QPointF& point)
{
    if (!text.layout || text.lineCount == 0)
        return 0;
    // Points below every line fall on the last line.
    int lineIndex = text.lineCount - 1;
    for (int i = 0; i < text.lineCount; ++i) {
        const QTextLine line = text.layout->lineAt(i);
        if (point.y() < line.y() + line.height()) {
            lineIndex = i;
            break;
        }
    }
    const QTextLine line = text.layout->lineAt(lineIndex);
    const int start = line.textStart();
    if (line.textLength() <= 0)
        return start;
    const int end = start + line.textLength() - 1;
    const int index = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    // The clamp keeps the index on the line's characters, so a point past the end of the text
    // gives its last character.
    return qBound(start, index, end);
}

} // namespace kit::detail
