#pragma once

#include "ui/Components/ContainerViewController.h"

#include "kit/TableViewCell.h"

#include <memory>

namespace ui {

// A table row that shows the view of a ContainerViewController in its content view, inside the
// controller's insets and at its fixed height when it has one. The row has no selection highlight
// and no background of its own. Only the view is hosted; the controller is no child of anything.
//
// The cell shares ownership of its controller. Reuse and the end of the cell take the hosted view
// out of the cell (so a controller that lives on keeps its view) and let go of the controller.
// Setting another controller leaves the earlier one's view where it is until then; it goes
// with that controller if nothing else holds it. Main thread only.
class ContainerCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit ContainerCell(QWidget* parent = nullptr);
    ~ContainerCell() override;

    const std::shared_ptr<ContainerViewController>& container() const { return m_container; }
    // Hosts `controller`'s view and gives the cell that view's accessibility identifier.
    void setContainer(std::shared_ptr<ContainerViewController> controller);

    void prepareForReuse() override;

private:
    void release();

    std::shared_ptr<ContainerViewController> m_container;
};

} // namespace ui
