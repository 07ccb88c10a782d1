/*
 * Finds an action sheet row by its title. Every widget under the sheet's view is scanned, and the
 * first visible one whose accessible name equals the title is returned, or null if none matches.
 */
#include "ActionSheetRows.h"

#include "kit/ActionSheetController.h"

#include <QWidget>

namespace apptest {

QWidget* actionSheetRow(kit::ActionSheetController* sheet, const QString& title)
{
    for (QWidget* widget : sheet->view()->findChildren<QWidget*>())
        if (widget->accessibleName() == title && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace apptest
