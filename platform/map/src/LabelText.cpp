#include "LabelText.h"

#include <QTextLayout>

#include <algorithm>

namespace map {

namespace {

// Lays the text out in lines `maxWidth` wide (0: one line), each line centred.
LabelText layOut(const QString& text, const QFont& font, qreal maxWidth)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(maxWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    // Keeps the shaped glyphs after endLayout() for glyphRuns(), which would shape again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    qreal width = 0;
    LabelText shaped;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth > 0 ? maxWidth : 1e6);
        line.setPosition(QPointF(0, y));
        if (y == 0) {
            shaped.ascent = line.ascent();
            shaped.descent = line.descent();
        }
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF((width - line.naturalTextWidth()) / 2, line.y()));
    }
    const QList<QGlyphRun> runs = layout.glyphRuns();
    shaped.runs.assign(runs.begin(), runs.end());
    shaped.size = QSizeF(width, y);
    return shaped;
}

} // namespace

LabelText LabelText::shape(const Label& label, bool wrap)
{
    QFont font = label.font;
    if (label.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, label.letterSpacing);
    QString text = label.text;
    // Lines the style breaks itself.
    const bool broken = text.contains(u'\n');
    if (broken)
        text.replace(u'\n', wrap ? QChar::LineSeparator : QChar(u' '));
    // Most labels fit on one line: laid out once, without looking for breaks.
    if (!wrap || label.maxWidth <= 0 || (!broken && !text.contains(u' ')))
        return layOut(text, font, 0);
    if (!broken) {
        LabelText oneLine = layOut(text, font, 0);
        if (oneLine.size.width() <= label.maxWidth)
            return oneLine;
    }
    return layOut(text, font, label.maxWidth);
}

std::vector<LineGlyph> glyphsInOrder(const LabelText& text)
{
    std::vector<LineGlyph> glyphs;
    for (int r = 0; r < int(text.runs.size()); ++r) {
        const QList<QPointF> positions = text.runs[std::size_t(r)].positions();
        for (int i = 0; i < positions.size(); ++i)
            glyphs.push_back({r, i, positions[i].x(), positions[i].y(), 0});
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const LineGlyph& a, const LineGlyph& b) { return a.x < b.x; });
    // Glyphs at one place (a letter and its marks) share the advance of their cluster.
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t next = i + 1;
        while (next < glyphs.size() && glyphs[next].x <= glyphs[i].x)
            ++next;
        const qreal end = next < glyphs.size() ? glyphs[next].x : std::max(text.size.width(), glyphs[i].x);
        for (; i < next; ++i)
            glyphs[i].advance = end - glyphs[i].x;
    }
    return glyphs;
}

} // namespace map
