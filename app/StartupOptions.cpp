/*
 * Turns the command line and the environment into the device profile the window imitates. readSize
 * parses a WIDTHxHEIGHT text, and read picks the idiom, sets the window size and then fits it to
 * the screen's available area.
 */
#include "app/StartupOptions.h"

#include <QDebug>
#include <QRegularExpression>

#include <optional>

namespace app {

namespace {

std::optional<QSize> readSize(const QString& text)
{
    // Three or four digits on each side: 1024x768 matches, while 99x800 or 12345x900 is refused
    // with a warning.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3,4})x(\\d{3,4})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        qWarning() << "Ignoring a window size that is not WIDTHxHEIGHT";
        return std::nullopt;
    }
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

} // namespace

StartupOptions StartupOptions::read(const QStringList& arguments, const QProcessEnvironment& environment,
                                    const QSize& available)
{
    QString idiom = environment.value(QStringLiteral("YESTERMAP_IDIOM"));
    QString size = environment.value(QStringLiteral("YESTERMAP_WINDOW_SIZE"));
    // Arguments are read after the environment values, so a flag replaces them; if several flags
    // are given, the last one wins.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--phone") || argument == QLatin1String("--tablet"))
            idiom = argument.mid(2);
        else if (argument.startsWith(QLatin1String("--size=")))
            size = argument.mid(7);
    }

    std::optional<QSize> windowSize;
    if (!size.isEmpty())
        windowSize = readSize(size);
    std::optional<kit::DeviceProfile> profile;
    if (!idiom.isEmpty()) {
        profile = kit::DeviceProfile::named(idiom);
        if (!profile)
            qWarning() << "Ignoring an idiom other than phone or tablet";
    }
    // An absent or unknown idiom falls back to the size: 800x1280 gives a tablet, and 390x844 or
    // no size gives a phone.
    if (!profile)
        profile = windowSize && windowSize->width() >= kTabletMinimumWidth ? kit::DeviceProfile::tablet()
                                                                          : kit::DeviceProfile::phone();
    if (windowSize)
        profile->windowSize = *windowSize;
    // boundedTo takes the smaller value of each dimension separately, so 800x1280 on a 1920x1000
    // area becomes 800x1000.
    if (!available.isEmpty())
        profile->windowSize = profile->windowSize.boundedTo(available);
    return {*profile};
}

} // namespace app
