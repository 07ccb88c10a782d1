#pragma once

#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace map::detail {

// The open attribution control: the attributions of a map's sources as text, one a line,
// their links underlined and opened in the desktop's browser by a click (http and https
// only). Built from parseAttribution(), so no source's markup is ever interpreted. A child of
// the map view, placed above its button.
class AttributionPanel : public QWidget {
public:
    explicit AttributionPanel(QWidget* parent);

    void setAttributions(const QStringList& attributions);
    const QStringList& attributions() const { return m_attributions; }
    // Places the panel above `button` (view points), as wide as its text within the view.
    void place(const QRectF& button, QSizeF viewSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The link under a point of the panel, or empty.
    QString linkAt(QPointF point) const;

    QStringList m_attributions;
    QTextDocument m_document;
    QString m_pressedLink;
};

} // namespace map::detail
