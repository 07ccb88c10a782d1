#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace core {

// The scheme and authority at the start of addresses ("https://host:port"), parsed once, so
// that many addresses after it are made by setting only their path. An address made so is the
// one that parsing its whole text gives (tolerantly or strictly alike), without parsing the same
// start again and again.
class AddressStart {
public:
    AddressStart() = default;
    explicit AddressStart(QStringView text);

    const QString& text() const { return m_text; }
    // Whether the start is a scheme and an authority alone, so addresses can be made after it.
    bool isUsable() const { return m_usable; }

    // The address of start + `path`; nothing when the start is not usable or the path is not
    // plain (see isPlainPath), so the caller parses the whole text.
    std::optional<QUrl> withPath(const QString& path) const;
    // The same for a usable start and a path known to be plain.
    QUrl withPlainPath(const QString& path) const;

    // "scheme://authority/path": where the path starts (its first '/'); nothing when the text
    // does not open with a scheme and "://" or has no path.
    static std::optional<qsizetype> pathStart(QStringView address);

    // A path of unreserved characters and '/' that starts with '/': every parsing mode keeps it
    // exactly as it is.
    static bool isPlainPath(QStringView path);
    // The same for a piece in the middle or at the end of a path (no leading '/' needed).
    static bool isPlainPathPiece(QStringView piece);

private:
    QString m_text;
    QUrl m_start;
    bool m_usable = false;
};

} // namespace core
