#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace kit {
class ViewController;
}

namespace nav {

class BarButtonItem;

// What the navigation bar shows while a controller is on top: its title (also the large title)
// and the buttons at the trailing end, first item outermost. changed() tells the bar to redraw.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Items without a QObject parent become this item's.
    const std::vector<BarButtonItem*>& rightBarButtonItems() const { return m_rightItems; }
    void setRightBarButtonItems(std::vector<BarButtonItem*> items);

signals:
    void changed();

private:
    QString m_title;
    std::vector<BarButtonItem*> m_rightItems;
};

// The navigation item of `controller`, made on first use and owned by it.
NavigationItem* navigationItem(kit::ViewController* controller);

} // namespace nav
