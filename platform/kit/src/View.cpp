#include "kit/View.h"

#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace kit {

View::View(QWidget* parent)
    : QWidget(parent)
{
}

void View::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void View::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    updateMask();
    update();
}

void View::setMaskedCorners(Corners corners)
{
    m_maskedCorners = corners;
    updateMask();
    update();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    updateMask();
    update();
}

void View::setBorderWidth(qreal width)
{
    m_borderWidth = qMax<qreal>(0, width);
    update();
}

void View::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

qreal View::alpha() const { return kit::alpha(this); }

void View::setAlpha(qreal value) { kit::setAlpha(this, value); }

void View::setNeedsLayout()
{
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void View::layoutIfNeeded() { kit::layoutIfNeeded(this); }

void View::runLayoutPass()
{
    m_needsLayout = false;
    if (QLayout* own = layout())
        own->setGeometry(contentsRect());
    layoutSubviews();
}

QPainterPath View::shape(qreal inset) const
{
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    const qreal radius = qMin(qMax<qreal>(0, m_cornerRadius - inset), qMin(bounds.width(), bounds.height()) / 2);
    if (radius <= 0 || bounds.isEmpty()) {
        path.addRect(bounds);
        return path;
    }
    if (m_maskedCorners == allCorners) {
        path.addRoundedRect(bounds, radius, radius);
        return path;
    }
    auto round = [&](Corner corner) { return m_maskedCorners.testFlag(corner) ? radius : 0.0; };
    const qreal tl = round(Corner::topLeft), tr = round(Corner::topRight);
    const qreal bl = round(Corner::bottomLeft), br = round(Corner::bottomRight);
    path.moveTo(bounds.left() + tl, bounds.top());
    path.lineTo(bounds.right() - tr, bounds.top());
    path.arcTo(QRectF(bounds.right() - 2 * tr, bounds.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(bounds.right(), bounds.bottom() - br);
    path.arcTo(QRectF(bounds.right() - 2 * br, bounds.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(bounds.left() + bl, bounds.bottom());
    path.arcTo(QRectF(bounds.left(), bounds.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(bounds.left(), bounds.top() + tl);
    path.arcTo(QRectF(bounds.left(), bounds.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void View::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter);
    paintContent(painter);
    paintBorder(painter);
}

void View::paintContent(QPainter&) {}

void View::paintBackground(QPainter& painter)
{
    if (!m_backgroundColor.isValid() || m_backgroundColor.alpha() == 0)
        return;
    painter.fillPath(shape(), m_backgroundColor);
}

void View::paintBorder(QPainter& painter)
{
    if (m_borderWidth <= 0 || !m_borderColor.isValid() || m_borderColor.alpha() == 0)
        return;
    // The border lies inside the bounds, as wide as asked.
    QPen pen(m_borderColor, m_borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(shape(m_borderWidth / 2), pen);
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
    m_needsLayout = false;
    layoutSubviews();
}

bool View::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_needsLayout) {
        const bool handled = QWidget::event(event);
        kit::layoutIfNeeded(this);
        return handled;
    }
    return QWidget::event(event);
}

void View::updateMask()
{
    if (m_clipsToBounds && m_cornerRadius > 0 && !rect().isEmpty())
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    else if (!mask().isEmpty())
        clearMask();
}

} // namespace kit
