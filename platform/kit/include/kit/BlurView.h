#pragma once

#include "kit/InterfaceStyle.h"
#include "kit/View.h"

namespace kit {

enum class BlurStyle { regular };

// A frosted-glass view: it shows a blurred copy of what lies beneath it in its window (its
// ancestors' own painting and the siblings stacked below it), under a veil that follows its
// window's interface style (light or dark), cut to its rounded shape. Subviews go into contentView(), which fills it.
class BlurView : public View {
    Q_OBJECT
public:
    static constexpr qreal blurRadius = 20;

    explicit BlurView(BlurStyle style = BlurStyle::regular, QWidget* parent = nullptr);

    BlurStyle style() const { return m_style; }
    View* contentView() const { return m_contentView; }

    // The veil laid over the blurred backdrop.
    static QColor veilColor(BlurStyle style, InterfaceStyle interfaceStyle);

protected:
    void paintContent(QPainter& painter) override;

private:
    QImage backdrop() const;

    BlurStyle m_style;
    View* m_contentView;
    mutable bool m_capturing = false;
};

// Blurs `image` in place: a box blur three times over, close to a Gaussian of the given radius.
void blurImage(QImage& image, qreal radius);

} // namespace kit
