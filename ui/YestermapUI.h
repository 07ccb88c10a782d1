#pragma once

namespace di {
class Container;
}

namespace ui {

// The UI components module. Its registry is a dependency-injection container made on first use,
// with no parent, the default graph scope and no registrations; nothing reads it.
class YestermapUI {
public:
    YestermapUI() = delete;

    static di::Container& container();
};

} // namespace ui
