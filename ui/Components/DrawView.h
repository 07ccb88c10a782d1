#pragma once

#include "kit/Control.h"

namespace ui {

// The slider's drawing and touch surface: the two diamond thumbs on the scale, the year bubble of
// the thumb being dragged, and the dragging itself. It reports each drag step as a value change.
class DrawView : public kit::Control {
    Q_OBJECT
public:
    static constexpr qreal thumbRadius = 8;
    static constexpr qreal touchMargin = 4;
    static constexpr qreal sideInset = 20;
    static constexpr qint64 minimumGap = 50;

    DrawView(qint64 minimumValue, qint64 maximumValue, QWidget* parent = nullptr);

    qint64 minimumValue() const { return m_minimumValue; }
    qint64 maximumValue() const { return m_maximumValue; }

    qint64 leftBound() const { return m_leftBound; }
    void setLeftBound(qint64 year);
    qint64 rightBound() const { return m_rightBound; }
    void setRightBound(qint64 year);

    bool shouldDrawLowerYear() const { return m_shouldDrawLowerYear; }
    void setShouldDrawLowerYear(bool draw);
    bool shouldDrawUpperYear() const { return m_shouldDrawUpperYear; }
    void setShouldDrawUpperYear(bool draw);

    // The centre of the thumb of `year`.
    QPointF position(qint64 year) const;
    // The rectangle of the year bubble of a thumb at `year`, held inside the bounds.
    QRectF bubbleRect(qint64 year) const;
    // The gap kept between the thumbs: 50 years, or the whole range when it is narrower.
    qint64 gap() const;

protected:
    void paintContent(QPainter& painter) override;
    bool beginTracking(const kit::Touch& touch) override;
    bool continueTracking(const kit::Touch& touch) override;
    void endTracking(const kit::Touch& touch) override;
    void cancelTracking() override;

private:
    void drawThumb(QPainter& painter, qint64 year) const;
    void drawYear(QPainter& painter, qint64 year) const;
    qint64 movedYear(qint64 year, qreal dx) const;

    const qint64 m_minimumValue;
    const qint64 m_maximumValue;
    qint64 m_leftBound;
    qint64 m_rightBound;
    bool m_shouldDrawLowerYear = false;
    bool m_shouldDrawUpperYear = false;
};

} // namespace ui
