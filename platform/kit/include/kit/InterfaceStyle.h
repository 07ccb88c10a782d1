#pragma once

namespace kit {

// The appearance that adaptive materials follow (the regular blur's veil). A window has one;
// views read it from the window they are in.
enum class InterfaceStyle { light, dark };

} // namespace kit
