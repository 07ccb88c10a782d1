#pragma once

#include <QColor>
#include <QString>

namespace ui {

// The app's named colours, made once on first use and shared.
class Colors {
public:
    Colors() = delete;

    static const QColor& red();              // #D43433: the earliest end of the year gradient
    static const QColor& yellow();           // #DECD71: the latest end of the year gradient
    static const QColor& translucentBrown(); // #452126 at alpha 0.4
    static const QColor& darkRed();          // #D02B29
    static const QColor& paleYellow();       // #FFEEA5
    static const QColor& brightRed();        // #E92D2C: failure toasts
    static const QColor& nearBlack();        // #181E24: success toasts, slider thumbs, screens
    static const QColor& lightGray();        // the standard light grey (two thirds white)

    // The colour of `year` on the gradient from red (`from` and before) to yellow (`to` and after):
    // the component-wise mix at (year - from) / (to - from) in between.
    static QColor colorForYear(qint64 year, qint64 from, qint64 to);

private:
    static QColor mix(double t);
};

// A colour from hexadecimal text: "#RGB", "#RRGGBB" or "#AARRGGBB", with or without a leading
// sign or 0x; anything else around the digits is trimmed. It never fails: a text whose length fits
// none of the layouts gives opaque black, and a text without digits reads as 0.
QColor colorFromHex(const QString& hex);

} // namespace ui
