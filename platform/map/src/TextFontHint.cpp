/*
 * Guesses a weight and an italic flag from the first name in a font list. The name is split into
 * lowercase words and each word is matched against the known weight words. If several weight words
 * occur, the last one wins.
 */
#include "map/TextFontHint.h"

#include <QHash>

namespace map {

TextFontHint TextFontHint::of(const QStringList& fonts)
{
    static const QHash<QString, QFont::Weight> weights{
        {QStringLiteral("thin"), QFont::Thin},           {QStringLiteral("hairline"), QFont::Thin},
        {QStringLiteral("extralight"), QFont::ExtraLight}, {QStringLiteral("ultralight"), QFont::ExtraLight},
        {QStringLiteral("light"), QFont::Light},         {QStringLiteral("regular"), QFont::Normal},
        {QStringLiteral("book"), QFont::Normal},         {QStringLiteral("medium"), QFont::Medium},
        {QStringLiteral("semibold"), QFont::DemiBold},   {QStringLiteral("demibold"), QFont::DemiBold},
        {QStringLiteral("bold"), QFont::Bold},           {QStringLiteral("extrabold"), QFont::ExtraBold},
        {QStringLiteral("ultrabold"), QFont::ExtraBold}, {QStringLiteral("heavy"), QFont::ExtraBold},
        {QStringLiteral("black"), QFont::Black},
    };
    TextFontHint hint;
    if (fonts.isEmpty())
        return hint;
    // Only the first font counts. Underscores and hyphens become spaces, so "Open_Sans-SemiBold"
    // splits into "open", "sans" and "semibold".
    QString name = fonts.front().toLower();
    for (QChar& c : name) {
        if (c == u'_' || c == u'-')
            c = u' ';
    }
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    // For example, "Noto Sans Semi Bold Italic" gives the words noto, sans, semi, bold and italic.
    // "semi" plus "bold" is a key, so the pair reads as DemiBold and i skips over "bold". Then
    // "italic" sets the flag.
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString word = words[i];
        // "Semi Bold", "Extra Light": a prefix written apart.
        if (i + 1 < words.size() && weights.contains(word + words[i + 1]))
            word += words[++i];
        // Words that are neither a weight nor a slant are ignored. An empty list or a name with no
        // such word leaves the hint at its defaults.
        if (const auto found = weights.constFind(word); found != weights.cend())
            hint.weight = *found;
        else if (word == QLatin1String("italic") || word == QLatin1String("oblique"))
            hint.italic = true;
    }
    return hint;
}

} // namespace map
