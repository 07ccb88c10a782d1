#pragma once

#include "kit/View.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/Observable.h"
#include "ui/ClosedRange.h"

namespace kit {
class BlurView;
class GradientView;
} // namespace kit

namespace ui {

class DrawView;

// The two-thumb year slider: a red-to-yellow scale on a blurred, rounded background, a diamond
// thumb for the lower and one for the upper year, and a bubble with the year over the thumb being
// dragged. It publishes the chosen years on range() at every drag step (the first value, the whole
// range, at once). Only a thumb's own drag moves it; the slider has no setter for the years.
//
// The strip 24 points high above the background is room for the year bubbles.
class Slider : public kit::View {
    Q_OBJECT
public:
    // minimumValue <= maximumValue is the caller's duty (a larger minimum is taken as the maximum).
    Slider(qint64 minimumValue, qint64 maximumValue, QWidget* parent = nullptr);
    ~Slider() override;

    // The blurred background, made on first use.
    kit::BlurView* backgroundView();
    kit::GradientView* scaleLine() const { return m_scaleLine; }
    DrawView* drawView() const { return m_drawView; }

    // The chosen years; every subscriber gets the latest range at once.
    rx::Observable<ClosedRange> range() const { return m_range.asObservable(); }

protected:
    void layoutSubviews() override;

private slots:
    void valueChanged();

private:
    void addSubviews();
    void style();
    void layoutScaleLine();

    kit::BlurView* m_backgroundView = nullptr;
    kit::GradientView* m_scaleLine;
    DrawView* m_drawView;
    rx::BehaviorSubject<ClosedRange> m_range;
};

} // namespace ui
