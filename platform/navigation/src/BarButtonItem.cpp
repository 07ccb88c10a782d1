/*
 * Each constructor fills only the field for its kind of item; the destructor deletes the custom
 * view, unless it was already destroyed and the QPointer has gone null.
 */
#include "navigation/BarButtonItem.h"

namespace nav {

BarButtonItem::BarButtonItem(kit::Image image, QObject* parent)
    : QObject(parent)
    , m_image(std::move(image))
{
}

BarButtonItem::BarButtonItem(const QString& title, QObject* parent)
    : QObject(parent)
    , m_title(title)
{
}

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent)
    : QObject(parent)
    , m_customView(customView)
{
}

BarButtonItem::~BarButtonItem() { delete m_customView.data(); }

void BarButtonItem::setTintColor(const QColor& color)
{
    // Every invalid colour is stored as QColor(), so all of them compare equal and changed() fires
    // only on a real change.
    const QColor tint = color.isValid() ? color : QColor();
    if (tint == m_tintColor)
        return;
    m_tintColor = tint;
    emit changed();
}

} // namespace nav
