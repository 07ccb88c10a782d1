#pragma once

#include "kit/DeviceProfile.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace app {

// How the desktop stands in for a device, from the command line or the environment (the command
// line wins):
// - `--phone` / `--tablet`, or YESTERMAP_IDIOM=phone|tablet: that device's profile;
// - `--size=WIDTHxHEIGHT`, or YESTERMAP_WINDOW_SIZE=WIDTHxHEIGHT: the window's size; without an
//   idiom the size chooses it (a window at least kTabletMinimumWidth points wide is a tablet).
// Anything unreadable is left out, with a warning.
//
// The window then fits the screen's available area: a width or height larger than the area's
// takes the area's, the other stays (so a tablet on a short screen keeps its width and idiom).
struct StartupOptions {
    static constexpr int kTabletMinimumWidth = 600;

    kit::DeviceProfile profile = kit::DeviceProfile::phone();

    // `available`: the size of the screen's available area; an empty one fits nothing.
    static StartupOptions read(const QStringList& arguments, const QProcessEnvironment& environment,
                               const QSize& available = {});
};

} // namespace app
