#include "LogText.h"

#include <QUrl>

namespace map::detail {

namespace {

// Longer items are cut: the text of a hostile document must not fill the log either.
constexpr qsizetype kItemLength = 200;

} // namespace

QString loggableAddress(const QString& address)
{
    const QUrl url(address);
    if (url.scheme().isEmpty() || url.isLocalFile())
        return address;
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString cappedList(const QStringList& items)
{
    QStringList shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), kLoggedItems); ++i) {
        const QString& item = items[i];
        shown.append(item.size() > kItemLength ? item.left(kItemLength) + QStringLiteral("...") : item);
    }
    QString line = shown.join(QStringLiteral("; "));
    if (items.size() > kLoggedItems)
        line += QStringLiteral(" (and %1 more)").arg(items.size() - kLoggedItems);
    return line;
}

} // namespace map::detail
