/*
 * Shows a map's attributions as a text document drawn in a rounded white card, with the links from
 * parseAttribution() made into underlined anchors. setAttributions() rebuilds the document, and
 * place() sizes the panel to its text and puts it above the button. The mouse handlers open a link
 * only when press and release fall on the same link. The panel starts hidden.
 */
#include "AttributionPanel.h"

#include "map/AttributionText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace map::detail {

namespace {

// The padding offsets the document in paintEvent() and linkAt() alike, so drawing and hit-testing
// must use the same value.
constexpr qreal kPadding = 8;
constexpr qreal kGap = 6;
constexpr qreal kMaxWidth = 360;
const QColor kLinkColour(0x1a, 0x5f, 0xb4);

} // namespace

AttributionPanel::AttributionPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("attribution"));
    setMouseTracking(true);
    m_document.setDocumentMargin(0);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_document.setDefaultFont(small);
    hide();
}

void AttributionPanel::setAttributions(const QStringList& attributions)
{
    // The check on the document makes the first call with an empty list still insert the "No
    // attributions" text.
    if (attributions == m_attributions && !m_document.isEmpty())
        return;
    m_attributions = attributions;
    m_document.clear();
    QTextCursor cursor(&m_document);
    QTextCharFormat plain;
    plain.setForeground(QColor(0x20, 0x20, 0x20));
    if (attributions.isEmpty())
        cursor.insertText(QCoreApplication::translate("map", "No attributions"), plain);
    for (qsizetype i = 0; i < attributions.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        for (const auto& run : parseAttribution(attributions[i])) {
            QTextCharFormat format = plain;
            if (!run.link.isEmpty()) {
                format.setAnchor(true);
                format.setAnchorHref(run.link.toString());
                format.setForeground(kLinkColour);
                format.setFontUnderline(true);
            }
            cursor.insertText(run.text, format);
        }
    }
}

void AttributionPanel::place(const QRectF& button, QSizeF viewSize)
{
    // The text width is the view less both gaps, capped at kMaxWidth, less the padding, and never
    // under 40: a 300-wide view gives min(360, 288) - 16 = 272.
    const qreal room = std::max<qreal>(40, std::min(kMaxWidth, viewSize.width() - 2 * kGap) - 2 * kPadding);
    // A width of -1 turns off wrapping, so idealWidth() measures the unwrapped text; rounding up
    // plus 1 keeps a line that fits from wrapping on rounding.
    m_document.setTextWidth(-1);
    m_document.setTextWidth(std::min(room, std::ceil(m_document.idealWidth()) + 1));
    const QSizeF text = m_document.size();
    const QSizeF size(std::ceil(text.width() + 2 * kPadding), std::ceil(text.height() + 2 * kPadding));
    // The right edge lines up with the button's but stays a gap inside the view, and left and top
    // are clamped to the gap, so a tall panel may cover the button rather than leave the view.
    const qreal right = std::min(button.right(), viewSize.width() - kGap);
    const qreal left = std::max(kGap, right - size.width());
    const qreal top = std::max(kGap, button.top() - kGap - size.height());
    setGeometry(QRectF(QPointF(left, top), size).toAlignedRect());
}

void AttributionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 240));
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    // The half-pixel inset puts the 1-pixel border on whole pixels, so it stays sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.translate(kPadding, kPadding);
    m_document.drawContents(&painter);
}

QString AttributionPanel::linkAt(QPointF point) const
{
    // The point is shifted into document coordinates, matching the translation in paintEvent().
    return m_document.documentLayout()->anchorAt(point - QPointF(kPadding, kPadding));
}

void AttributionPanel::mousePressEvent(QMouseEvent* event)
{
    m_pressedLink = linkAt(event->position());
    event->accept();
}

void AttributionPanel::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    event->accept();
}

void AttributionPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QString link = linkAt(event->position());
    event->accept();
    // Because of short-circuiting, the pressed link is cleared only when the release lands on some
    // link.
    if (!link.isEmpty() && link == std::exchange(m_pressedLink, QString()))
        QDesktopServices::openUrl(QUrl(link));
}

} // namespace map::detail
