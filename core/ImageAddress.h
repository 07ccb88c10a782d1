#pragma once

#include "core/ImageAddresses.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace core {

// One image address of a photo: either a whole URL, or a file name in one of a base's image
// folders, read as a URL each time it is asked for (the URL ImageAddresses gives for that name).
// A reply of thousands of photos so keeps only their names; the photos a screen shows pay for
// their URLs. Copies share the name and the base.
class ImageAddress {
public:
    ImageAddress() = default;
    // A whole URL, kept as it is.
    ImageAddress(QUrl url)  // NOLINT(google-explicit-constructor): stands wherever a URL did
        : m_url(std::move(url))
    {
    }
    ImageAddress(std::shared_ptr<const ImageAddresses> base, ImageAddresses::Folder folder, QString file)
        : m_base(std::move(base)), m_file(std::move(file)), m_folder(folder)
    {
    }

    QUrl url() const { return m_base ? m_base->address(m_folder, m_file) : m_url; }
    operator QUrl() const { return url(); }  // NOLINT(google-explicit-constructor)

    bool isValid() const { return url().isValid(); }
    bool isEmpty() const { return !m_base && m_url.isEmpty(); }
    QString toString(QUrl::FormattingOptions options = QUrl::PrettyDecoded) const { return url().toString(options); }

    friend bool operator==(const ImageAddress& a, const ImageAddress& b) { return a.url() == b.url(); }
    friend bool operator==(const ImageAddress& a, const QUrl& b) { return a.url() == b; }

private:
    QUrl m_url;
    std::shared_ptr<const ImageAddresses> m_base;
    QString m_file;
    ImageAddresses::Folder m_folder = ImageAddresses::Folder::full;
};

} // namespace core
