#pragma once

#include "core/AddressStart.h"

#include <QString>
#include <QUrl>

namespace core {

// The archive's two image addresses of a file name under one base address: the text base +
// "/_p/a/" + name (full image) or base + "/_p/h/" + name (preview), the name appended as it
// comes and the text read as a URL. Made once per base, so that a plain name (unreserved
// characters and '/') only sets the path after the already-parsed start; any other name is
// read from the whole text. Either way the address is the one reading the whole text gives.
class ImageAddresses {
public:
    explicit ImageAddresses(const QString& baseAddress);

    enum class Folder { full, preview };

    QUrl full(const QString& file) const { return address(kFull, file); }
    QUrl preview(const QString& file) const { return address(kPreview, file); }
    QUrl address(Folder folder, const QString& file) const { return address(folder == Folder::full ? kFull : kPreview, file); }
    // Whether both addresses of a file name are valid URLs; a plain name after a usable base
    // always makes valid ones, so only other names are read to find out.
    bool makesValidAddresses(const QString& file) const;

    // Both addresses of a file name.
    struct Pair {
        QUrl full;
        QUrl preview;
    };
    Pair both(const QString& file) const;

private:
    static constexpr QStringView kFull = u"/_p/a/";
    static constexpr QStringView kPreview = u"/_p/h/";

    bool isPlain(const QString& file) const;
    QString path(QStringView folder, const QString& file) const;
    QUrl address(QStringView folder, const QString& file) const;

    QString m_base;
    AddressStart m_start;
    QString m_basePath;  // the base's own path after its start, when it is plain
    bool m_plainBase = false;
};

} // namespace core
