/*
 * Parses a scheme-and-authority start once, strictly, with QUrl, then makes each address by
 * copying that parsed QUrl and setting only its path. The constructor judges whether the start can
 * be used, withPath checks both that and the path before building, and the static helpers also
 * serve callers that split or check addresses themselves.
 */
#include "core/AddressStart.h"

#include <array>

namespace core {
namespace {

// The characters of a plain path: unreserved ones and '/'.
constexpr std::array<bool, 128> kPlainPathCharacters = [] {
    // Indexed by ASCII code; every other character stays false.
    std::array<bool, 128> table{};
    for (char c = 'a'; c <= 'z'; ++c)
        table[std::size_t(c)] = true;
    for (char c = 'A'; c <= 'Z'; ++c)
        table[std::size_t(c)] = true;
    for (char c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = true;
    for (char c : {'/', '-', '.', '_', '~'})
        table[std::size_t(c)] = true;
    return table;
}();

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A URI scheme: a letter, then letters, digits, '+', '-' or '.'.
bool isScheme(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    for (QChar c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

} // namespace

AddressStart::AddressStart(QStringView text)
    : m_text(text.toString()), m_start(m_text, QUrl::StrictMode)
{
    // Usable when the text is a scheme and an authority and nothing else.
    m_usable = pathStart(QString(m_text + u'/')) == m_text.size() && m_start.isValid() && m_start.path().isEmpty() && !m_start.hasQuery()
        && !m_start.hasFragment();
}

std::optional<QUrl> AddressStart::withPath(const QString& path) const
{
    if (!m_usable || !isPlainPath(path))
        return std::nullopt;
    return withPlainPath(path);
}

QUrl AddressStart::withPlainPath(const QString& path) const
{
    QUrl url = m_start;
    // A plain path is kept unchanged by every mode, so tolerant parsing gives the same address as
    // strict.
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

std::optional<qsizetype> AddressStart::pathStart(QStringView address)
{
    const qsizetype schemeEnd = address.indexOf(u"://");
    // Rejects a missing "://" (-1) and an empty scheme such as "://host" (0).
    if (schemeEnd <= 0 || !isScheme(address.left(schemeEnd)))
        return std::nullopt;
    const qsizetype start = address.indexOf(u'/', schemeEnd + 3);
    if (start < 0)
        return std::nullopt;
    return start;
}

bool AddressStart::isPlainPath(QStringView path)
{
    return path.startsWith(u'/') && isPlainPathPiece(path);
}

bool AddressStart::isPlainPathPiece(QStringView piece)
{
    for (QChar c : piece) {
        // Characters past ASCII are rejected before the table is indexed.
        if (c.unicode() >= kPlainPathCharacters.size() || !kPlainPathCharacters[c.unicode()])
            return false;
    }
    return true;
}

} // namespace core
