/*
 * Builds a base's image addresses. The base is split once into a parsed start and its own path, so
 * plain file names only extend that path, while other names are parsed from the whole text.
 */
#include "core/ImageAddresses.h"

namespace core {

ImageAddresses::ImageAddresses(const QString& baseAddress)
    : m_base(baseAddress)
{
    const auto pathStart = AddressStart::pathStart(baseAddress);
    const QStringView base(baseAddress);
    // Without a path start, the whole base is the start and m_basePath stays empty.
    m_start = AddressStart(pathStart ? base.left(*pathStart) : base);
    if (pathStart)
        m_basePath = baseAddress.sliced(*pathStart);
    m_plainBase = AddressStart::isPlainPathPiece(m_basePath);
}

bool ImageAddresses::isPlain(const QString& file) const
{
    // All three must hold; a name with, say, a space is not plain and takes the slower whole-text
    // reading.
    return m_plainBase && m_start.isUsable() && AddressStart::isPlainPathPiece(file);
}

QString ImageAddresses::path(QStringView folder, const QString& file) const
{
    QString path;
    path.reserve(m_basePath.size() + folder.size() + file.size());
    path.append(m_basePath).append(folder).append(file);
    return path;
}

QUrl ImageAddresses::address(QStringView folder, const QString& file) const
{
    if (isPlain(file))
        return m_start.withPlainPath(path(folder, file));
    QString text;
    text.reserve(m_base.size() + folder.size() + file.size());
    text.append(m_base).append(folder).append(file);
    return QUrl(text);
}

bool ImageAddresses::makesValidAddresses(const QString& file) const
{
    return isPlain(file) || (address(kFull, file).isValid() && address(kPreview, file).isValid());
}

ImageAddresses::Pair ImageAddresses::both(const QString& file) const
{
    if (isPlain(file))
        return {m_start.withPlainPath(path(kFull, file)), m_start.withPlainPath(path(kPreview, file))};
    return {address(kFull, file), address(kPreview, file)};
}

} // namespace core
