#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace map::detail {

// The warnings of one style being read: one per problem, naming the first few places (layers or
// sources) it was met in and counting the others, e.g.
//   paint property "text-halo-blur" ignored: "roads", "rivers", "places" and 12 more
// Only the first `maxWarnings` problems are kept; one last warning counts the rest.
class StyleWarnings {
public:
    static constexpr int kPlacesNamed = 3;

    explicit StyleWarnings(int maxWarnings) : m_maxWarnings(maxWarnings) {}

    // `place` is written as it comes (the caller quotes names); empty for none.
    void add(const QString& problem, const QString& place = {});
    QStringList list() const;

private:
    struct Warning {
        QString problem;
        QStringList places;
        int placeCount = 0;
    };

    int m_maxWarnings;
    std::vector<Warning> m_warnings;
    // The index of each problem in m_warnings, or -1 for those beyond the kept ones.
    QHash<QString, int> m_problems;
};

// `text` in quotes for a warning, cut short when long.
QString quoted(const QString& text);

} // namespace map::detail
