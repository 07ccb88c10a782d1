/*
 * Defines the two built-in device profiles, looks them up by name, and holds the current profile.
 * The current profile starts as the phone and is replaced whole by setCurrent.
 */
#include "kit/DeviceProfile.h"

namespace kit {
namespace {

DeviceProfile& currentProfile()
{
    // Built on first use and shared by current() and setCurrent().
    static DeviceProfile profile = DeviceProfile::phone();
    return profile;
}

} // namespace

DeviceProfile DeviceProfile::phone()
{
    return {QStringLiteral("phone"), Idiom::phone, QSize(390, 844), QMarginsF(0, 47, 0, 34)};
}

DeviceProfile DeviceProfile::tablet()
{
    return {QStringLiteral("tablet"), Idiom::tablet, QSize(820, 1180), QMarginsF(0, 24, 0, 20)};
}

std::optional<DeviceProfile> DeviceProfile::named(const QString& name)
{
    if (name == QLatin1String("phone"))
        return phone();
    if (name == QLatin1String("tablet"))
        return tablet();
    return std::nullopt;
}

const DeviceProfile& DeviceProfile::current() { return currentProfile(); }

void DeviceProfile::setCurrent(const DeviceProfile& profile) { currentProfile() = profile; }

} // namespace kit
