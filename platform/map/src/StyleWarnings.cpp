/*
 * Collects a style's warnings by problem text. add() gives each new problem a slot in m_warnings
 * while fewer than m_maxWarnings exist, and marks later ones -1 in m_problems. list() turns each
 * slot into one line and adds a last line counting the problems that got no slot.
 */
#include "StyleWarnings.h"

namespace map::detail {

void StyleWarnings::add(const QString& problem, const QString& place)
{
    auto found = m_problems.find(problem);
    if (found == m_problems.end()) {
        // A problem first met after the limit is still entered in m_problems, with -1, so its
        // repeats are not taken as new and list() counts it once among the "more problems".
        const bool kept = int(m_warnings.size()) < m_maxWarnings;
        found = m_problems.insert(problem, kept ? int(m_warnings.size()) : -1);
        if (kept)
            m_warnings.push_back({problem, {}, 0});
    }
    if (*found < 0 || place.isEmpty())
        return;
    Warning& warning = m_warnings[std::size_t(*found)];
    // placeCount counts every place, but only the first kPlacesNamed are stored. For example, five
    // places give three names and "and 2 more".
    if (warning.placeCount++ < kPlacesNamed)
        warning.places.append(place);
}

QStringList StyleWarnings::list() const
{
    QStringList texts;
    for (const Warning& warning : m_warnings) {
        QString text = warning.problem;
        if (!warning.places.isEmpty())
            text += QStringLiteral(": ") + warning.places.join(QStringLiteral(", "));
        if (warning.placeCount > kPlacesNamed)
            text += QStringLiteral(" and %1 more").arg(warning.placeCount - kPlacesNamed);
        texts.append(text);
    }
    if (const auto more = m_problems.size() - qsizetype(m_warnings.size()); more > 0)
        texts.append(QStringLiteral("and %1 more problems").arg(more));
    return texts;
}

QString quoted(const QString& text)
{
    constexpr qsizetype kLongest = 48;
    return u'"' + (text.size() > kLongest ? text.left(kLongest) + QStringLiteral("...") : text) + u'"';
}

} // namespace map::detail
