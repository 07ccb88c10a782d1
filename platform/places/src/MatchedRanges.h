#pragma once

#include <QList>
#include <QString>

namespace places::detail {

struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The parts of `text` that the words of `query` begin, ignoring case: each query word marks
// the start of the first word of `text` it begins that is not marked yet. In text order,
// never overlapping.
QList<TextRange> matchedRanges(const QString& text, const QString& query);

} // namespace places::detail
