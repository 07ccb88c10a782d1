/*
 * Supplies fixed settings: the year range, 1826 to 2000, comes from compile-time constants, while
 * the address and path are defined in the source file.
 */
#pragma once

#include "core/SettingsProviderLayer.h"

namespace core {

class SettingsProviderService final : public SettingsProviderLayer {
public:
    static constexpr int kFirstYear = 1826;
    static constexpr int kLastYear = 2000;

    int firstYear() const override { return kFirstYear; }
    int lastYear() const override { return kLastYear; }
    QString baseAddress() const override;
    QString apiPath() const override;
};

} // namespace core
