#pragma once

#include <QString>

namespace ui {

// The reuse identifier of a table or collection cell type: the name of the type itself (without
// its namespace), so a cell subclass answers with its own name. The type must carry Q_OBJECT.
template <class Cell>
QString reuseIdentifier()
{
    const QString name = QString::fromLatin1(Cell::staticMetaObject.className());
    const qsizetype separator = name.lastIndexOf(QLatin1String("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

} // namespace ui
