#pragma once

#include <QColor>
#include <QString>

#include <functional>

namespace kit {

// One button behind a swiped table row. The handler runs when the button is tapped (or the row
// is swiped all the way, for the first action of a configuration that allows it); it reports
// through `completion` when it is done, and the row then closes. A handler that never reports
// leaves the row open until the table's data changes or the user touches elsewhere.
struct ContextualAction {
    enum class Style { normal, destructive };
    using Completion = std::function<void(bool actionPerformed)>;
    using Handler = std::function<void(const Completion& completion)>;

    Style style = Style::normal;
    QString title;
    // An invalid colour takes the style's own: red for destructive, grey otherwise.
    QColor backgroundColor;
    Handler handler;

    QColor effectiveBackgroundColor() const
    {
        if (backgroundColor.isValid())
            return backgroundColor;
        return style == Style::destructive ? QColor(255, 59, 48) : QColor(142, 142, 147);
    }
};

} // namespace kit
