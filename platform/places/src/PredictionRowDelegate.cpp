/*
 * Paints one autocomplete row: the background, an overlay when hovered or selected, the primary
 * text with the query's matched word beginnings in bold highlight colour, an optional secondary
 * line under it, and a separator at the bottom. The primary text is elided before it is matched,
 * so the ranges index the string actually drawn.
 */
#include "PredictionRowDelegate.h"

#include "MatchedRanges.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace places::detail {

namespace {

// The primary text in one line, elided to `width`, with the matched parts in `highlight` and bold.
void drawPrimaryText(QPainter* painter, const QPointF& origin, qreal width, const QString& text, const QString& query,
                     const PredictionRowDelegate::Colors& colors, const QFont& font)
{
    // Matching runs on the elided string, because the format ranges must index the characters that
    // are laid out.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& range : matchedRanges(shown, query)) {
        QTextLayout::FormatRange format;
        format.start = int(range.start);
        format.length = int(range.length);
        format.format.setForeground(colors.primaryTextHighlight);
        format.format.setFontWeight(QFont::Bold);
        formats.append(format);
    }
    QTextLayout layout(shown, font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width * 2); // already elided; bold parts may run a little wider
    layout.endLayout();
    painter->setPen(colors.primaryText);
    layout.draw(painter, origin);
}

} // namespace

void PredictionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // With no colours set, nothing is painted, not even the background.
    if (!colors)
        return;
    // Saving and restoring the painter keeps this row's pen and font changes from reaching the
    // next row painted.
    painter->save();
    const RowColors& colors = *this->colors;
    const QRectF cell = option.rect;
    painter->fillRect(cell, colors.cellBackground);
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor overlay = colors.primaryText;
        // The overlay is the primary text colour at 12% opacity, so it follows whatever colours
        // are set.
        overlay.setAlphaF(0.12f);
        painter->fillRect(cell, overlay);
    }

    const qreal width = cell.width() - 2 * kHorizontalInset;
    QFont primaryFont = option.font;
    primaryFont.setPointSizeF(option.font.pointSizeF() * 1.1);
    const QFontMetricsF primaryMetrics(primaryFont);
    const QString secondary = index.data(SecondaryTextRole).toString();
    // The extra 2 is the gap between the two lines. The same gap places the secondary rectangle
    // below.
    const qreal secondaryHeight = secondary.isEmpty() ? 0 : QFontMetricsF(option.font).height() + 2;
    // The text block is centred vertically. For example, a 58-high cell with primary height 22 and
    // secondary height 16 (18 with the gap) gives top = (58 − 22 − 18) / 2 = 9.
    const qreal top = cell.top() + (cell.height() - primaryMetrics.height() - secondaryHeight) / 2;
    drawPrimaryText(painter, QPointF(cell.left() + kHorizontalInset, top), width, index.data(PrimaryTextRole).toString(),
                    index.data(QueryRole).toString(), colors, primaryFont);
    if (!secondary.isEmpty()) {
        painter->setFont(option.font);
        painter->setPen(colors.secondaryText);
        const QRectF secondaryRect(cell.left() + kHorizontalInset, top + primaryMetrics.height() + 2, width,
                                   QFontMetricsF(option.font).height());
        painter->drawText(secondaryRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(option.font).elidedText(secondary, Qt::ElideRight, width));
    }
    // The separator is one pixel high along the cell's bottom. It starts at the left inset and
    // runs to the right edge.
    painter->fillRect(QRectF(cell.left() + kHorizontalInset, cell.bottom() - 1.0, cell.width() - kHorizontalInset, 1.0),
                      colors.separator);
    painter->restore();
}

QSize PredictionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // Every row has the fixed height kRowHeight and the view's width, whatever the index.
    return QSize(option.rect.width(), kRowHeight);
}

} // namespace places::detail
