#pragma once

#include "kit/View.h"

#include <chrono>

class QTimer;

namespace kit {

// A spinner: eight spokes of fading strength that turn while it animates. The medium style is
// 20 x 20 points, the large one 37 x 37; it draws centred in its bounds.
class ActivityIndicator : public View {
    Q_OBJECT
public:
    enum class Style { medium, large };

    static constexpr int kSpokes = 8;
    static constexpr std::chrono::milliseconds kStep{1000 / kSpokes}; // one turn a second

    explicit ActivityIndicator(Style style = Style::medium, QWidget* parent = nullptr);

    Style style() const { return m_style; }

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // When true (the default) the indicator is hidden whenever it is stopped.
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // Which spoke is brightest now (0 to kSpokes - 1); moves on every step while animating.
    int phase() const { return m_phase; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    void applyVisibility();

    Style m_style;
    QColor m_color = QColor(0x8E, 0x8E, 0x93);
    bool m_hidesWhenStopped = true;
    QTimer* m_timer;
    int m_phase = 0;
};

} // namespace kit
