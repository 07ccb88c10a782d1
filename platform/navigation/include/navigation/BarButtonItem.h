#pragma once

#include "kit/Image.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace nav {

// A button of a navigation bar: an image or a title the bar draws in a tint colour and that sends
// triggered() when tapped, or a custom view (an activity indicator, say) the bar shows as it is.
// The item owns its custom view.
//
// The tint is the bar's unless the item has one of its own (setTintColor); an invalid colour
// goes back to the bar's. changed() tells the bar showing the item to redraw it.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    explicit BarButtonItem(kit::Image image, QObject* parent = nullptr);
    explicit BarButtonItem(const QString& title, QObject* parent = nullptr);
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    const std::optional<kit::Image>& image() const { return m_image; }
    QString title() const { return m_title; }
    QWidget* customView() const { return m_customView; }

    // The item's own tint; invalid when it takes the bar's.
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);

signals:
    void triggered();
    void changed();

private:
    std::optional<kit::Image> m_image;
    QString m_title;
    QPointer<QWidget> m_customView;
    QColor m_tintColor;
};

} // namespace nav
