#pragma once

#include "kit/View.h"

namespace kit {

// A thin bar that fills from its leading edge as progress goes from 0 to 1, in the bar style:
// no visible track unless a track colour is set. Its natural height is 3 points; its width comes
// from its placement.
class ProgressView : public View {
    Q_OBJECT
public:
    static constexpr qreal kBarHeight = 3;

    explicit ProgressView(QWidget* parent = nullptr);

    // Values outside 0 to 1 are clamped; a value that is not a number counts as 0.
    float progress() const { return m_progress; }
    void setProgress(float progress);

    // The colour of the filled part (the platform's blue unless set).
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);

    // The colour of the unfilled part; invalid (the default) leaves it clear.
    QColor trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColor(const QColor& color);

    // The filled part in the view's coordinates.
    QRectF filledRect() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    float m_progress = 0;
    QColor m_tintColor;
    QColor m_trackTintColor;
};

} // namespace kit
