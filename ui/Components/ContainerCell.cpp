/*
 * Hosts a shared ContainerViewController's view inside this cell's content view. setContainer
 * parents that view, pins it to the content edges inset by the controller's cellInsets and copies
 * its accessibility identifier. release runs on reuse and in the destructor: it takes the view
 * back out only while this cell still holds it, then drops the controller.
 */
#include "ui/Components/ContainerCell.h"

#include "kit/Anchors.h"
#include "kit/ViewSupport.h"

namespace ui {

ContainerCell::ContainerCell(QWidget* parent)
    : kit::TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::none);
    setBackgroundColor(Qt::transparent);
}

ContainerCell::~ContainerCell() { release(); }

void ContainerCell::setContainer(std::shared_ptr<ContainerViewController> controller)
{
    m_container = std::move(controller);
    // A null controller leaves the cell empty.
    if (!m_container)
        return;
    QWidget* hosted = m_container->view();
    kit::View* content = contentView();
    hosted->setParent(content);
    const QMarginsF insets = m_container->cellInsets();
    kit::Placement placement = kit::place(hosted);
    placement.clear()
        .top(kit::topOf(content), insets.top())
        .bottom(kit::bottomOf(content), -insets.bottom())
        .leading(kit::leadingOf(content), insets.left())
        .trailing(kit::trailingOf(content), -insets.right());
    // Zero means no fixed height, so the four edge anchors alone size the view.
    if (m_container->cellHeight() != 0)
        placement.height(m_container->cellHeight());
    hosted->show();
    kit::setAccessibilityIdentifier(this, kit::accessibilityIdentifier(hosted));
    setNeedsLayout();
}

void ContainerCell::prepareForReuse()
{
    kit::TableViewCell::prepareForReuse();
    release();
}

void ContainerCell::release()
{
    if (m_container && m_container->isViewLoaded()) {
        QWidget* hosted = m_container->view();
        // The view may have been moved into another cell since, and it is only detached while it
        // is still a child of this cell's content view.
        if (hosted->parentWidget() == contentView()) {
            hosted->hide();
            hosted->setParent(nullptr);
        }
    }
    m_container.reset();
}

} // namespace ui
