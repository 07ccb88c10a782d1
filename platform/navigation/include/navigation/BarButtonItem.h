#pragma once

#include "kit/Image.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace nav {

// A button of a navigation bar: an image the bar draws in its tint colour and that sends
// triggered() when tapped, or a custom view (an activity indicator, say) the bar shows as it is.
// The item owns its custom view.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    explicit BarButtonItem(kit::Image image, QObject* parent = nullptr);
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    const std::optional<kit::Image>& image() const { return m_image; }
    QWidget* customView() const { return m_customView; }

signals:
    void triggered();

private:
    std::optional<kit::Image> m_image;
    QPointer<QWidget> m_customView;
};

} // namespace nav
