/*
 * Paints a linear gradient through the view's shape, with evenly spaced colour stops. The start
 * and end points are fractions of the view's size. Each setter repaints, and mouse events pass
 * through to the widgets beneath.
 */
#include "kit/GradientView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kit {

GradientView::GradientView(QWidget* parent)
    : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientView::setColors(const QList<QColor>& colors)
{
    m_colors = colors;
    update();
}

void GradientView::setStartPoint(const QPointF& point)
{
    m_start = point;
    update();
}

void GradientView::setEndPoint(const QPointF& point)
{
    m_end = point;
    update();
}

void GradientView::paintContent(QPainter& painter)
{
    if (m_colors.isEmpty())
        return;
    const QSizeF size = this->size();
    // E.g. start (0,0) and end (0,1) on a 100×40 view run from (0,0) to (0,40).
    QLinearGradient gradient(QPointF(m_start.x() * size.width(), m_start.y() * size.height()),
                             QPointF(m_end.x() * size.width(), m_end.y() * size.height()));
    if (m_colors.size() == 1) {
        // A single colour is placed at both ends, giving a solid fill.
        gradient.setColorAt(0, m_colors.first());
        gradient.setColorAt(1, m_colors.first());
    } else {
        for (int i = 0; i < m_colors.size(); ++i)
            gradient.setColorAt(qreal(i) / (m_colors.size() - 1), m_colors[i]);
    }
    painter.fillPath(shape(), gradient);
}

} // namespace kit
