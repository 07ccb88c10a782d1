#pragma once

#include <QString>
#include <QStringList>

namespace map::detail {

// How many items of a list one line of the log names before it only counts the rest.
inline constexpr int kLoggedItems = 10;

// An address fit for the log: no user information, query or fragment (they may hold keys).
QString loggableAddress(const QString& address);

// The first `kLoggedItems` items joined by "; ", then how many more there are: one bounded
// line however many items a hostile document produced.
QString cappedList(const QStringList& items);

} // namespace map::detail
