#pragma once

#include <QFont>
#include <QString>

namespace ui {

// The app's one custom font, "IdealistSans".
class Fonts {
public:
    Fonts() = delete;

    static QString familyName() { return QStringLiteral("IdealistSans"); }

    // "IdealistSans" at 12 points, made anew on every call; callers derive other sizes from it
    // (kit::fontWithSize).
    static QFont regular();

    // Registers the font file that stands behind "IdealistSans" (the open-licensed Inter, from the
    // app's own folder or the system's font folders) under that family name. Call once at start,
    // after the application object exists. Without the file the family maps to the system font,
    // and false is returned. Later calls only repeat the first answer.
    static bool registerFonts();
};

} // namespace ui
