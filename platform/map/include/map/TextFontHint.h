#pragma once

#include <QFont>
#include <QStringList>

namespace map {

// What the font names of a symbol layer ("text-font") say of weight and slant. Labels are drawn
// with the program's own or the system's fonts, so only this is taken from the names, and only
// from the first: "Noto Sans Bold" is bold, "noto_sans_italic" italic, "Open Sans Semibold
// Italic" semibold and italic; a name that says neither is normal and upright.
struct TextFontHint {
    QFont::Weight weight = QFont::Normal;
    bool italic = false;

    static TextFontHint of(const QStringList& fonts);

    friend bool operator==(const TextFontHint&, const TextFontHint&) = default;
};

} // namespace map
