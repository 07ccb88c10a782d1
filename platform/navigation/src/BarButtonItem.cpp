#include "navigation/BarButtonItem.h"

namespace nav {

BarButtonItem::BarButtonItem(kit::Image image, QObject* parent)
    : QObject(parent)
    , m_image(std::move(image))
{
}

BarButtonItem::BarButtonItem(QWidget* customView, QObject* parent)
    : QObject(parent)
    , m_customView(customView)
{
}

BarButtonItem::~BarButtonItem() { delete m_customView.data(); }

} // namespace nav
