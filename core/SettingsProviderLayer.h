/*
 * Declares the fixed settings: the year range, the archive base address and the API path. Its
 * Initializer builds a shared implementation without arguments.
 */
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace core {

// The fixed settings of the system.
class SettingsProviderLayer {
public:
    using Initializer = std::function<std::shared_ptr<SettingsProviderLayer>()>;

    virtual ~SettingsProviderLayer() = default;
    virtual int firstYear() const = 0;
    virtual int lastYear() const = 0;
    virtual QString baseAddress() const = 0;
    virtual QString apiPath() const = 0;
};

} // namespace core
