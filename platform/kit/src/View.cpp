#include "kit/View.h"

#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>

namespace kit {

View::View(QWidget* parent)
    : QWidget(parent)
{
    resize(0, 0); // a view starts with a zero frame until it is placed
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
    // Clockwise from the top-left corner. At a corner without rounding the edge before it already
    // ends in the corner: nothing more to add (a second point there would spoil the mitred join).
    auto corner = [&path](qreal r, const QRectF& arc, qreal start) {
        if (r > 0)
            path.arcTo(arc, start, -90);
    };
    path.moveTo(bounds.left() + tl, bounds.top());
    path.lineTo(bounds.right() - tr, bounds.top());
    corner(tr, QRectF(bounds.right() - 2 * tr, bounds.top(), 2 * tr, 2 * tr), 90);
    path.lineTo(bounds.right(), bounds.bottom() - br);
    corner(br, QRectF(bounds.right() - 2 * br, bounds.bottom() - 2 * br, 2 * br, 2 * br), 0);
    path.lineTo(bounds.left() + bl, bounds.bottom());
    corner(bl, QRectF(bounds.left(), bounds.bottom() - 2 * bl, 2 * bl, 2 * bl), 270);
    path.lineTo(bounds.left(), bounds.top() + tl);
    corner(tl, QRectF(bounds.left(), bounds.top(), 2 * tl, 2 * tl), 180);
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
    // The border lies inside the bounds, as wide as asked: the ring between the shape and the
    // shape inset by the width, filled (a thin stroke would leave the corners half covered).
    QPainterPath ring = shape();
    ring.addPath(shape(m_borderWidth));
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, m_borderColor);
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
    if (m_clipsToBounds && m_cornerRadius > 0 && !rect().isEmpty()) {
        // A mask is whole pixels; grown by a point it keeps every partly covered pixel of the
        // smoothly painted shape, so the corners stay smooth and subviews are still cut to them.
        QPainterPathStroker grow;
        grow.setWidth(2);
        const QPainterPath shapePath = shape();
        setMask(QRegion(shapePath.united(grow.createStroke(shapePath)).toFillPolygon().toPolygon()) & QRegion(rect()));
    }
    else if (!mask().isEmpty())
        clearMask();
}

} // namespace kit
