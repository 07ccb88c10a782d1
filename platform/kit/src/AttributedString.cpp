/*
 * Holds text plus runs of attributes: each append adds a run covering the new text, with an
 * optional font and color. resolved() fills the missing ones, and formats() turns the runs into
 * QTextLayout ranges.
 */
#include "kit/AttributedString.h"

namespace kit {

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes)
{
    append(text, attributes);
}

void AttributedString::append(const QString& text, const TextAttributes& attributes)
{
    // Empty text adds no run, so no run has zero length.
    if (text.isEmpty())
        return;
    // The run starts at the current length: appending "ab" then "cde" gives runs (0, 2) and (2,
    // 3).
    m_runs.append({int(m_text.size()), int(text.size()), attributes});
    m_text += text;
}

AttributedString AttributedString::resolved(const QFont& font, const QColor& color) const
{
    AttributedString copy = *this;
    for (Run& run : copy.m_runs) {
        // Only missing values are filled; set fonts and colors stay.
        if (!run.attributes.font)
            run.attributes.font = font;
        if (!run.attributes.color)
            run.attributes.color = color;
    }
    return copy;
}

QList<QTextLayout::FormatRange> AttributedString::formats(const QFont& font, const QColor& color) const
{
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : m_runs) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        // The fallbacks apply to this output only; the runs themselves are unchanged.
        range.format.setFont(run.attributes.font.value_or(font));
        range.format.setForeground(run.attributes.color.value_or(color));
        range.format.setFontUnderline(run.attributes.underline);
        formats.append(range);
    }
    return formats;
}

} // namespace kit
