/*
 * Makes the family name Fonts::familyName resolve to a real font and builds the app's regular font
 * from it. registerFonts runs registerFile at most once per process and caches its answer.
 * registerFile walks candidateFiles in order and maps the family to the first file the font
 * database accepts, or else to the system's general font.
 */
#include "ui/Fonts.h"

#include "kit/TextMeasurement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace ui {
namespace {

// Where the font file may be: beside the app first, then the system's data folders.
QStringList candidateFiles()
{
    // Files in the app's folder come first, then every match of each system name across the
    // generic data folders.
    QStringList files;
    const QDir appDir(QCoreApplication::applicationDirPath());
    for (const QString& name : {QStringLiteral("fonts/IdealistSans.otf"), QStringLiteral("fonts/IdealistSans.ttf")})
        files << appDir.filePath(name);
    const QStringList systemNames{
        QStringLiteral("fonts/opentype/inter/Inter-Regular.otf"),
        QStringLiteral("fonts/truetype/inter/Inter-Regular.ttf"),
        QStringLiteral("fonts/truetype/inter/InterVariable.ttf"),
        QStringLiteral("fonts/opentype/inter/InterVariable.otf"),
    };
    for (const QString& name : systemNames)
        files << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, name);
    return files;
}

bool registerFile()
{
    for (const QString& file : candidateFiles()) {
        if (!QFileInfo::exists(file))
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        // The first usable file wins, and the remaining candidates are not tried.
        QFont::insertSubstitution(Fonts::familyName(), families.first());
        return true;
    }
    qWarning("ui::Fonts: the IdealistSans font file is missing; the system font stands in for it");
    // The family is mapped anyway, so text set in it still renders.
    QFont::insertSubstitution(Fonts::familyName(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return false;
}

} // namespace

QFont Fonts::regular()
{
    QFont font(familyName());
    return kit::fontWithSize(font, 12);
}

bool Fonts::registerFonts()
{
    static std::optional<bool> registered; // main thread only, like all font work
    // Nothing is cached when the application object is missing, so a later call tries again.
    if (!registered) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            qWarning("ui::Fonts: fonts can be registered only once the application object exists");
            return false;
        }
        registered = registerFile();
    }
    return *registered;
}

} // namespace ui
