#pragma once

#include <QColor>
#include <QFlags>
#include <QWidget>

class QPainterPath;

namespace kit {

enum class Corner { topLeft = 0x1, topRight = 0x2, bottomLeft = 0x4, bottomRight = 0x8 };
Q_DECLARE_FLAGS(Corners, Corner)
inline constexpr Corners allCorners = Corners::fromInt(0xF);

// The base of kit views: a widget with a background colour, rounded corners (all or chosen
// ones), a border drawn inside its bounds, clipping of its subviews to its rounded shape, and
// a layout pass (layoutSubviews) that runs after every resize and on layoutIfNeeded().
// Sizes are logical points (Qt's device-independent pixels).
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    // An invalid or fully transparent colour means no background (the default).
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    Corners maskedCorners() const { return m_maskedCorners; }
    void setMaskedCorners(Corners corners);

    // Clipping to the bounds: with a corner radius, subviews are cut to the rounded shape too
    // (Qt always cuts them to the rectangle).
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);

    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

    qreal alpha() const;
    void setAlpha(qreal alpha);

    // Asks for a layout pass on a later turn of the event loop, or now with layoutIfNeeded().
    void setNeedsLayout();
    void layoutIfNeeded();

    // The view's shape: its bounds with the rounded corners, inset by `inset` points.
    QPainterPath shape(qreal inset = 0) const;

    // Runs the layout (anchor rules or Qt layout) and then layoutSubviews(), now.
    void runLayoutPass();

protected:
    // Place subviews by hand here; anchor rules have already been applied when it runs.
    virtual void layoutSubviews() {}

    // Paints the background and the border; subclasses paint their content in between
    // by overriding paintContent().
    void paintEvent(QPaintEvent* event) override;
    virtual void paintContent(QPainter& painter);
    void paintBackground(QPainter& painter);
    void paintBorder(QPainter& painter);

    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateMask();

    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
    Corners m_maskedCorners = allCorners;
    bool m_clipsToBounds = false;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    bool m_needsLayout = false;
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::Corners)
