#pragma once

#include <QMarginsF>
#include <QSize>
#include <QString>

#include <optional>

namespace kit {

// Which kind of device the app behaves as.
enum class Idiom { phone, tablet };

// The device the desktop app stands in for, chosen at start: its idiom, the size of its window
// and the safe-area insets of that window. The phone profile is the default.
struct DeviceProfile {
    QString name;
    Idiom idiom = Idiom::phone;
    QSize windowSize;
    QMarginsF safeAreaInsets;

    static DeviceProfile phone();  // "phone": 390 x 844, insets top 47, bottom 34
    static DeviceProfile tablet(); // "tablet": 820 x 1180, insets top 24, bottom 20
    static std::optional<DeviceProfile> named(const QString& name);

    // The profile new windows take; tests and the start-up code may change it.
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);
};

} // namespace kit
