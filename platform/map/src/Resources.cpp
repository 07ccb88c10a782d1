/*
 * Registers the library's compiled-in resources once, through a function-local static.
 */
#include "Resources.h"

#include <QDir>

static void initMapResources()
{
    Q_INIT_RESOURCE(map);
}

namespace map::detail {

void initResources()
{
    static const bool done = (initMapResources(), true);
    (void)done;
}

} // namespace map::detail
