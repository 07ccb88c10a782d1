/*
 * Returns one process-wide container, built on the first call.
 */
#include "ui/YestermapUI.h"

#include "di/Container.h"

namespace ui {

di::Container& YestermapUI::container()
{
    static di::Container registry;
    return registry;
}

} // namespace ui
