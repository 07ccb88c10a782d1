/*
 * Draws and drives the two-thumb year slider. position() maps a year linearly to an x between
 * sideInset margins. Thumbs are rounded squares turned into diamonds, and the year bubble sits
 * above its thumb, held inside the view's width. A touch near the left thumb (checked first) or
 * else the right one starts a drag by showing that thumb's bubble. Each move turns the finger's
 * horizontal travel into years, clamps them to the range, keeps the thumbs at least gap() apart
 * and sends valueChanged. Ending or cancelling hides both bubbles.
 */
#include "ui/Components/DrawView.h"

#include "kit/TextMeasurement.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <limits>
#include <numbers>

namespace ui {
namespace {

constexpr qreal dragInset = 80; // the drag scale is the width less 80, not less 40
// Height by which the year bubble is lifted above the thumb centre.
constexpr qreal bubbleRise = 28;

// a - b, held to the 64-bit range.
qint64 difference(qint64 a, qint64 b)
{
    // The subtraction saturates instead of wrapping. For example, max minus -1 returns qint64 max,
    // and min minus 1 returns min.
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return a > b ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

QFont bubbleFont()
{
    return kit::fontWithSize(Fonts::regular(), 14);
}

// A square of side `side` centred on `center` with rounded corners, turned by 45 degrees.
QPainterPath diamond(const QPointF& center, qreal side, qreal radius)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(center.x() - side / 2, center.y() - side / 2, side, side), radius, radius);
    QTransform turn;
    turn.translate(center.x(), center.y());
    // The path is translated, rotated by pi/4 and translated back, so the square turns in place
    // about its own centre.
    turn.rotateRadians(std::numbers::pi / 4);
    turn.translate(-center.x(), -center.y());
    return turn.map(square);
}

} // namespace

DrawView::DrawView(qint64 minimumValue, qint64 maximumValue, QWidget* parent)
    : kit::Control(parent)
    , m_minimumValue(minimumValue)
    , m_maximumValue(qMax(minimumValue, maximumValue))
    , m_leftBound(m_minimumValue)
    , m_rightBound(m_maximumValue)
{
}

void DrawView::setLeftBound(qint64 year)
{
    m_leftBound = year;
    update();
}

void DrawView::setRightBound(qint64 year)
{
    m_rightBound = year;
    update();
}

void DrawView::setShouldDrawLowerYear(bool draw)
{
    m_shouldDrawLowerYear = draw;
    update();
}

void DrawView::setShouldDrawUpperYear(bool draw)
{
    m_shouldDrawUpperYear = draw;
    update();
}

qint64 DrawView::gap() const
{
    // Example: a 1900 to 1930 range gives min(50, 30) = 30.
    return qMin(minimumGap, difference(m_maximumValue, m_minimumValue));
}

QPointF DrawView::position(qint64 year) const
{
    const qint64 span = difference(m_maximumValue, m_minimumValue);
    // A slider whose first and last year are the same keeps its thumbs at the start.
    const double fraction = span > 0 ? double(difference(year, m_minimumValue)) / double(span) : 0.0;
    // Example: range 1900 to 2000, width 240, year 1950 gives fraction 0.5 and x = 20 + 0.5 * 200
    // = 120.
    const qreal x = sideInset + fraction * (width() - 2 * sideInset);
    const qreal y = height() / 2.0 + 12;
    return QPointF(x, y);
}

QRectF DrawView::bubbleRect(qint64 year) const
{
    const QPointF center = position(year);
    const QSizeF text = kit::boundingRect(QString::number(year), bubbleFont()).size();
    // The text gets 4 points of padding on each side and 2 above and below, and is centred on the
    // thumb and raised by bubbleRise. Example: text 40 wide, thumb x 230, view 240 wide gives x0
    // 206 and width 48. The right edge would be 254, so x0 shifts to 192.
    qreal x0 = center.x() - text.width() * 0.5 - 4;
    const qreal width = text.width() + 8;
    const qreal y0 = center.y() - text.height() * 0.5 - 2 - bubbleRise;
    const qreal height = text.height() + 4;
    const qreal right = this->width();
    if (x0 + width > right)
        x0 -= x0 + width - right;
    else if (x0 < 0)
        x0 = 0;
    return QRectF(x0, y0, width, height);
}

void DrawView::paintContent(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Both thumbs are painted before any bubble, so a bubble is never covered by the other thumb.
    drawThumb(painter, m_leftBound);
    drawThumb(painter, m_rightBound);
    if (m_shouldDrawLowerYear)
        drawYear(painter, m_leftBound);
    if (m_shouldDrawUpperYear)
        drawYear(painter, m_rightBound);
}

void DrawView::drawThumb(QPainter& painter, qint64 year) const
{
    const QPointF center = position(year);
    // A 16-point near-black diamond is drawn under a 13-point one in the year's colour, which
    // leaves a dark rim.
    painter.fillPath(diamond(center, 2 * thumbRadius, 4), Colors::nearBlack());
    painter.fillPath(diamond(center, 13, 3), Colors::colorForYear(year, m_minimumValue, m_maximumValue));
}

void DrawView::drawYear(QPainter& painter, qint64 year) const
{
    const QRectF bubble = bubbleRect(year);
    QPainterPath path;
    path.addRoundedRect(bubble, 4, 4);
    painter.fillPath(path, Colors::nearBlack());
    painter.save();
    painter.setFont(bubbleFont());
    painter.setPen(Qt::white);
    const QRectF textRect(bubble.x() + 4, bubble.y() + 2, bubble.width() - 8, bubble.height() - 4);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::number(year));
    painter.restore();
}

bool DrawView::beginTracking(const kit::Touch& touch)
{
    // The hit square is 24 points: the 16-point thumb plus a 4-point margin on each side, centred
    // on the thumb.
    const qreal side = 2 * thumbRadius + 2 * touchMargin;
    auto hits = [&](qint64 year) {
        const QPointF c = position(year);
        return QRectF(c.x() - side / 2, c.y() - side / 2, side, side).contains(touch.location);
    };
    // When both squares contain the touch, as with overlapping thumbs, the left thumb wins.
    // Returning false declines the touch.
    if (hits(m_leftBound))
        setShouldDrawLowerYear(true);
    else if (hits(m_rightBound))
        setShouldDrawUpperYear(true);
    else
        return false;
    return true;
}

qint64 DrawView::movedYear(qint64 year, qreal dx) const
{
    const qreal scale = width() - dragInset;
    if (scale <= 0)
        return year; // no room to drag on a slider this narrow
    // dx is rounded to whole points, divided by the width less dragInset and scaled by the year
    // span. Example: width 280, span 200, dx 30 gives 30 / 200 * 200 = 30 years.
    const double moved = std::round(std::round(dx) / scale * double(difference(m_maximumValue, m_minimumValue)) + double(year));
    // A NaN or infinite result would make the conversion to qint64 undefined, so the year stays
    // put.
    if (!std::isfinite(moved))
        return year;
    // Clamping happens in double before the cast, so the cast only sees values inside the range.
    if (moved <= double(m_minimumValue))
        return m_minimumValue;
    if (moved >= double(m_maximumValue))
        return m_maximumValue;
    return qint64(moved);
}

bool DrawView::continueTracking(const kit::Touch& touch)
{
    // Only a drag that began on a thumb moves anything.
    if (!m_shouldDrawLowerYear && !m_shouldDrawUpperYear)
        return false;
    const qreal dx = touch.location.x() - touch.previousLocation.x();
    if (m_shouldDrawLowerYear) {
        qint64 year = movedYear(m_leftBound, dx);
        // Example: right at 2000 with gap 50, a left move to 1970 leaves a difference of 30, which
        // is at most 49, so the left bound becomes 1950.
        if (difference(m_rightBound, year) <= gap() - 1)
            year = m_rightBound - gap();
        setLeftBound(year);
    } else {
        qint64 year = movedYear(m_rightBound, dx);
        if (difference(year, m_leftBound) <= gap() - 1)
            year = m_leftBound + gap();
        setRightBound(year);
    }
    // This is sent on every move step, even when neither bound changed.
    sendActions(kit::ControlEvent::valueChanged);
    return true;
}

void DrawView::endTracking(const kit::Touch&)
{
    // Ending a drag is handled like a cancel: both bubbles hide and the bounds stay where they
    // are.
    cancelTracking();
}

void DrawView::cancelTracking()
{
    m_shouldDrawLowerYear = false;
    m_shouldDrawUpperYear = false;
    update();
}

} // namespace ui
