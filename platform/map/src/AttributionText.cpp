/*
 * Turns an attribution HTML snippet into text runs, each with an optional http or https link, and
 * interprets no other markup. parseAttribution() scans for tags with readTag(), decodes character
 * references in the text between them, and passes that text to Runs. Runs collapses whitespace and
 * starts a new run wherever the link changes. An anchor tag sets or clears the current link, the
 * contents of script and style are skipped, br and p become spaces, and every other tag is
 * dropped.
 */
#include "map/AttributionText.h"

#include <QHash>

namespace map {

namespace {

// Longer snippets are cut: a source's attribution is a line or two.
constexpr qsizetype kMaxLength = 8192;

// A function-local static is built once, on first use, and its initialisation is thread-safe in
// C++.
const QHash<QString, QString>& namedReferences()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("copy"), QStringLiteral("\u00a9")}, {QStringLiteral("reg"), QStringLiteral("\u00ae")},
        {QStringLiteral("trade"), QStringLiteral("\u2122")}, {QStringLiteral("ndash"), QStringLiteral("\u2013")},
        {QStringLiteral("mdash"), QStringLiteral("\u2014")}, {QStringLiteral("middot"), QStringLiteral("\u00b7")},
    };
    return names;
}

// The character reference at `at` ("&...;"), decoded, and where it ends; none when it is not one.
std::optional<std::pair<QString, qsizetype>> reference(QStringView html, qsizetype at)
{
    const qsizetype end = html.indexOf(QLatin1Char(';'), at);
    // A ';' more than 10 characters past the '&' rules out a reference, so a lone '&' in plain
    // text stays literal; for "&amp;", end - at is 4.
    if (end < 0 || end - at > 10)
        return std::nullopt;
    const QStringView name = html.sliced(at + 1, end - at - 1);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
        // For "#x41" the hex digits "41" read as 0x41; for "#169" the decimal digits give 169.
        const uint code = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, values beyond Unicode and surrogates are refused, and the text is then kept as
        // written.
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;
        const char32_t character = code;
        return std::pair{QString::fromUcs4(&character, 1), end + 1};
    }
    const auto named = namedReferences().constFind(name.toString());
    if (named == namedReferences().cend())
        return std::nullopt;
    return std::pair{*named, end + 1};
}

// Text with its character references decoded.
QString decoded(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (const auto ref = reference(text, i)) {
                out += ref->first;
                // Points at the ';', so the loop's increment moves past it.
                i = ref->second - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    QString href;
    qsizetype end = 0; // just past '>'
};

// The tag starting at `at` ('<'), or none when no tag starts there (a lone '<' is text).
std::optional<Tag> readTag(QStringView html, qsizetype at)
{
    Tag tag;
    qsizetype i = at + 1;
    if (i < html.size() && html[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && (html[i].isLetterOrNumber()))
        ++i;
    // A '<' not followed by a letter or digit is kept as text.
    if (i == nameStart)
        return std::nullopt;
    tag.name = html.sliced(nameStart, i - nameStart).toString().toLower();
    // Attributes: name, or name=value with the value quoted or bare.
    while (i < html.size() && html[i] != QLatin1Char('>')) {
        if (html[i].isSpace() || html[i] == QLatin1Char('/')) {
            ++i;
            continue;
        }
        const qsizetype attributeStart = i;
        while (i < html.size() && !html[i].isSpace() && html[i] != QLatin1Char('=') && html[i] != QLatin1Char('>'))
            ++i;
        const QString attribute = html.sliced(attributeStart, i - attributeStart).toString().toLower();
        // An attribute with no value is skipped; if it ended at '>', the loop stops there.
        if (i >= html.size() || html[i] != QLatin1Char('='))
            continue;
        ++i;
        QStringView value;
        if (i < html.size() && (html[i] == QLatin1Char('"') || html[i] == QLatin1Char('\''))) {
            const qsizetype close = html.indexOf(html[i], i + 1);
            // An unterminated quote means no tag, so the '<' is read as text.
            if (close < 0)
                return std::nullopt;
            value = html.sliced(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype valueStart = i;
            while (i < html.size() && !html[i].isSpace() && html[i] != QLatin1Char('>'))
                ++i;
            value = html.sliced(valueStart, i - valueStart);
        }
        // The href is decoded and trimmed; if href appears more than once, the last one wins.
        if (attribute == QLatin1String("href"))
            tag.href = decoded(value).trimmed();
    }
    // With no '>' before the end, there is no tag.
    if (i >= html.size())
        return std::nullopt;
    tag.end = i + 1;
    return tag;
}

QUrl webLink(const QString& href)
{
    const QUrl url(href, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only absolute http and https links with a host are kept; anything else gives an empty URL,
    // and its text stays plain.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

class Runs {
public:
    void setLink(QUrl link) { m_link = std::move(link); }

    // Whitespace collapses to one space between visible characters; leading and trailing
    // whitespace is never emitted.
    void append(const QString& text)
    {
        for (const QChar c : text) {
            if (c.isSpace()) {
                m_space = true;
                continue;
            }
            // A space between two runs goes to a plain one rather than into a link.
            if (m_space && m_started) {
                // In "<a>OSM</a> contributors", the space comes after the link closed, so it
                // starts a new plain run instead of joining the link's text.
                if (m_runs.back().link.isEmpty() || !m_link.isEmpty())
                    m_runs.back().text += QLatin1Char(' ');
                else
                    add(QStringLiteral(" "));
            }
            m_space = false;
            m_started = true;
            add(QString(c));
        }
    }

    std::vector<AttributionRun> take() { return std::move(m_runs); }

private:
    void add(const QString& text)
    {
        // A change of link starts a new run; equal links extend the last one.
        if (m_runs.empty() || m_runs.back().link != m_link)
            m_runs.push_back({QString(), m_link});
        m_runs.back().text += text;
    }

    std::vector<AttributionRun> m_runs;
    QUrl m_link;
    bool m_space = false;
    bool m_started = false;
};

} // namespace

std::vector<AttributionRun> parseAttribution(QStringView html)
{
    html = html.first(std::min(html.size(), kMaxLength));
    Runs runs;
    qsizetype textStart = 0;
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] != QLatin1Char('<')) {
            ++i;
            continue;
        }
        const auto tag = readTag(html, i);
        if (!tag) {
            ++i;
            continue;
        }
        // Text before a tag is flushed with the link in force before the tag, so a link covers
        // only the text after its opening tag.
        runs.append(decoded(html.sliced(textStart, i - textStart)));
        i = tag->end;
        if (tag->name == QLatin1String("a")) {
            // A closing a clears the link; an opening one with an unusable href also clears it, so
            // its text is plain.
            runs.setLink(tag->closing ? QUrl() : webLink(tag->href));
        } else if (!tag->closing && (tag->name == QLatin1String("script") || tag->name == QLatin1String("style"))) {
            const QString close = QStringLiteral("</") + tag->name;
            const qsizetype end = html.indexOf(close, i, Qt::CaseInsensitive);
            // Jumps to the closing tag, which the next pass reads and drops; with none, the rest
            // of the snippet is dropped.
            i = end < 0 ? html.size() : end;
        } else if (tag->name == QLatin1String("br") || tag->name == QLatin1String("p")) {
            // Opening or closing br and p both separate words, and collapsing leaves at most one
            // space.
            runs.append(QStringLiteral(" "));
        }
        textStart = i;
    }
    // Appends the text after the last tag.
    runs.append(decoded(html.sliced(textStart)));
    return runs.take();
}

} // namespace map
