/*
 * A spinner of kSpokes spokes: a timer steps the bright spoke round every kStep and repaints, and
 * with hidesWhenStopped the indicator is hidden whenever the timer is stopped. It draws at its
 * style's fixed size, centred in whatever rect it has, and lets mouse events through.
 */
#include "kit/ActivityIndicator.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace kit {

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent)
    : View(parent)
    , m_style(style)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer->setInterval(kStep);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The phase wraps round the spokes.
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
    applyVisibility();
}

void ActivityIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    applyVisibility();
}

void ActivityIndicator::startAnimating()
{
    // Restarting only when idle keeps a second call from resetting the timer's interval.
    if (!m_timer->isActive())
        m_timer->start();
    applyVisibility();
}

void ActivityIndicator::stopAnimating()
{
    m_timer->stop();
    applyVisibility();
}

bool ActivityIndicator::isAnimating() const
{
    return m_timer->isActive();
}

void ActivityIndicator::applyVisibility()
{
    setHidden(m_hidesWhenStopped && !isAnimating());
}

QSize ActivityIndicator::sizeHint() const
{
    return m_style == Style::medium ? QSize(20, 20) : QSize(37, 37);
}

void ActivityIndicator::paintContent(QPainter& painter)
{
    // Drawn at the style's size, not the widget's, so a larger widget shows the spinner centred at
    // its own size.
    const QSizeF size = sizeHint();
    const qreal radius = size.width() / 2;
    const qreal spokeWidth = size.width() * 0.1;
    painter.save();
    painter.translate(QRectF(rect()).center());
    QPen pen(m_color, spokeWidth, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke is the phase; the ones behind it fade.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        QColor color = m_color;
        // Opacity falls linearly with distance behind the phase: the phase spoke at full colour
        // alpha, the one furthest behind at a quarter of it.
        color.setAlphaF(float(m_color.alphaF() * (1.0 - 0.75 * behind / (kSpokes - 1))));
        pen.setColor(color);
        painter.setPen(pen);
        // The first spoke points up, and the steps go clockwise as y grows downwards.
        const qreal angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Spokes run from 45% of the radius to half a stroke short of it, so the round cap stays
        // inside the size.
        painter.drawLine(direction * (radius * 0.45), direction * (radius - spokeWidth / 2));
    }
    painter.restore();
}

} // namespace kit
