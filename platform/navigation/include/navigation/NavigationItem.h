#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace kit {
class ViewController;
}

namespace nav {

class BarButtonItem;

// What the navigation bar shows while a controller is on top: its title (also the large title),
// the buttons at the trailing end, first item outermost, and a button at the leading end, which
// takes the back button's place. changed() tells the bar to redraw.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Items without a QObject parent become this item's.
    const std::vector<BarButtonItem*>& rightBarButtonItems() const { return m_rightItems; }
    void setRightBarButtonItems(std::vector<BarButtonItem*> items);
    // Null for none (the back button shows, when there is something to go back to). An item
    // without a QObject parent becomes this item's.
    BarButtonItem* leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem* item);

signals:
    void changed();

private:
    QString m_title;
    std::vector<BarButtonItem*> m_rightItems;
    QPointer<BarButtonItem> m_leftItem;
};

// The navigation item of `controller`, made on first use and owned by it.
NavigationItem* navigationItem(kit::ViewController* controller);

} // namespace nav
