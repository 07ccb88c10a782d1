/*
 * Draws a horizontal progress bar. A fraction held to 0...1 sets the width of a tinted rectangle,
 * which grows from the left, or from the right in right-to-left layouts, over an optional track
 * colour. Each setter schedules a repaint, and paintContent draws from the stored state.
 */
#include "kit/ProgressView.h"

#include <QPainter>

#include <cmath>

namespace kit {

ProgressView::ProgressView(QWidget* parent)
    : View(parent)
    , m_tintColor(QColor(0x00, 0x7A, 0xFF))
{
    // Stretches along the width but keeps the fixed height that sizeHint gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Presses and clicks pass through to whatever lies underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressView::setProgress(float progress)
{
    // NaN counts as 0 and anything else is held to 0...1, so 1.7 becomes 1 and -0.2 becomes 0.
    const float clamped = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    // An unchanged value skips the repaint.
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    update();
}

void ProgressView::setTintColor(const QColor& color)
{
    m_tintColor = color;
    update();
}

void ProgressView::setTrackTintColor(const QColor& color)
{
    m_trackTintColor = color;
    update();
}

QRectF ProgressView::filledRect() const
{
    const qreal filled = width() * qreal(m_progress);
    // In right-to-left layouts the bar grows from the right: a width of 200 at 0.25 gives a
    // 50-wide rect at x 150.
    const qreal x = layoutDirection() == Qt::RightToLeft ? width() - filled : 0;
    return QRectF(x, 0, filled, height());
}

QSize ProgressView::sizeHint() const
{
    return QSize(100, int(kBarHeight));
}

void ProgressView::paintContent(QPainter& painter)
{
    // With an invalid track colour the background is left unpainted.
    if (m_trackTintColor.isValid())
        painter.fillRect(rect(), m_trackTintColor);
    const QRectF filled = filledRect();
    if (!filled.isEmpty())
        painter.fillRect(filled, m_tintColor);
}

} // namespace kit
