/*
 * Finds the word starts of a text that the query's words begin, so the typed parts can be
 * highlighted. wordStarts lists where each run of letters or digits begins. matchedRanges then
 * gives each query word the first free start it prefixes.
 */
#include "MatchedRanges.h"

#include <QRegularExpression>

#include <algorithm>

namespace places::detail {

namespace {

// Where the words of `text` start.
QList<qsizetype> wordStarts(const QString& text)
{
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetterOrNumber() && (i == 0 || !text.at(i - 1).isLetterOrNumber()))
            starts.append(i);
    }
    return starts;
}

} // namespace

QList<TextRange> matchedRanges(const QString& text, const QString& query)
{
    // Any run of characters that are neither letters nor digits splits the query, and empty pieces
    // are dropped.
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QList<qsizetype> starts = wordStarts(text);
    // There is one flag per word start, so two query words never mark the same word. For example,
    // "new new" on "New York New Jersey" marks starts 0 and 9.
    QList<bool> taken(starts.size(), false);
    QList<TextRange> ranges;
    for (const QString& word : query.split(separators, Qt::SkipEmptyParts)) {
        for (qsizetype i = 0; i < starts.size(); ++i) {
            if (!taken[i] && QStringView(text).mid(starts[i]).startsWith(word, Qt::CaseInsensitive)) {
                taken[i] = true;
                ranges.append({starts[i], word.size()});
                break;
            }
        }
    }
    // Query order can differ from text order. For example, "york new" yields (4,4) before (0,3),
    // so the ranges are sorted by start.
    std::ranges::sort(ranges, {}, &TextRange::start);
    return ranges;
}

} // namespace places::detail
