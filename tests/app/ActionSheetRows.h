#pragma once

#include <QString>

class QWidget;

namespace kit {
class ActionSheetController;
}

namespace apptest {

// The shown row of `sheet` titled `title`, or null.
QWidget* actionSheetRow(kit::ActionSheetController* sheet, const QString& title);

} // namespace apptest
