#pragma once

#include "kit/View.h"

#include <QList>

namespace kit {

// A linear gradient filling the view's (rounded) shape: colours evenly spaced from the start point
// to the end point, both in unit coordinates of the bounds ((0, 0.5) to (1, 0.5) runs left to right).
// It takes no touches.
class GradientView : public View {
    Q_OBJECT
public:
    explicit GradientView(QWidget* parent = nullptr);

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    QPointF startPoint() const { return m_start; }
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const { return m_end; }
    void setEndPoint(const QPointF& point);

protected:
    void paintContent(QPainter& painter) override;

private:
    QList<QColor> m_colors;
    QPointF m_start{0.5, 0.0};
    QPointF m_end{0.5, 1.0};
};

} // namespace kit
