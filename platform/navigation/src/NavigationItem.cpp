/*
 * Holds a view controller's title and bar button items and emits changed after each edit that
 * takes effect, which the navigation bar listens to in order to rebuild. Bar items that have no
 * parent become its children.
 */
#include "navigation/NavigationItem.h"

#include "navigation/BarButtonItem.h"

#include "kit/ViewController.h"

namespace nav {

NavigationItem::NavigationItem(QObject* parent)
    : QObject(parent)
{
}

void NavigationItem::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItem*> items)
{
    // Parentless items are adopted, and nulls are then removed; this always emits changed, even
    // when the list is the same.
    for (BarButtonItem* item : items)
        if (item && !item->parent())
            item->setParent(this);
    std::erase(items, nullptr);
    m_rightItems = std::move(items);
    emit changed();
}

BarButtonItem* NavigationItem::leftBarButtonItem() const { return m_leftItem; }

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item)
{
    if (item == m_leftItem)
        return;
    if (item && !item->parent())
        item->setParent(this);
    m_leftItem = item;
    emit changed();
}

NavigationItem* navigationItem(kit::ViewController* controller)
{
    if (!controller)
        return nullptr;
    // Finds the controller's direct child item, or creates one on first use, so the same
    // controller always yields the same item.
    if (auto* item = controller->findChild<NavigationItem*>(QString(), Qt::FindDirectChildrenOnly))
        return item;
    return new NavigationItem(controller);
}

} // namespace nav
