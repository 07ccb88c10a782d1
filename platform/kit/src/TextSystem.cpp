/*
 * Links text storages, layout managers and text containers. A storage keeps a list of its managers
 * and each manager points back to its storage, so the destructor on either side clears the other's
 * reference. A manager answers hit tests by laying out its storage's text within one container's
 * size, line limit and padding.
 */
#include "kit/TextSystem.h"

#include "TextEngine.h"

#include <algorithm>

namespace kit {

TextContainer::TextContainer(const QSizeF& size)
    : m_size(size)
{
}

TextStorage::TextStorage(AttributedString text)
    : m_text(std::move(text))
{
}

TextStorage::~TextStorage()
{
    for (LayoutManager* manager : m_managers)
        manager->m_storage = nullptr;
}

void TextStorage::addLayoutManager(LayoutManager* manager)
{
    // Null or already attached managers are ignored. A manager attached elsewhere is detached
    // there first, so it belongs to one storage at a time.
    if (!manager || std::ranges::find(m_managers, manager) != m_managers.end())
        return;
    if (manager->m_storage)
        manager->m_storage->removeLayoutManager(manager);
    m_managers.push_back(manager);
    manager->m_storage = this;
}

void TextStorage::removeLayoutManager(LayoutManager* manager)
{
    std::erase(m_managers, manager);
    if (manager && manager->m_storage == this)
        manager->m_storage = nullptr;
}

LayoutManager::~LayoutManager()
{
    if (m_storage)
        m_storage->removeLayoutManager(this);
}

void LayoutManager::addTextContainer(TextContainer* container)
{
    if (container && std::ranges::find(m_containers, container) == m_containers.end())
        m_containers.push_back(container);
}

int LayoutManager::characterIndex(const QPointF& point, const TextContainer& container) const
{
    // With no storage or empty text there is nothing to hit, and the index is 0.
    if (!m_storage || m_storage->text().isEmpty())
        return 0;
    detail::TextLayoutRequest request;
    request.text = m_storage->text();
    request.width = container.size().width();
    request.maximumLines = container.maximumNumberOfLines();
    request.maximumHeight = container.size().height();
    // Wrapping is on for both wrapping modes and for any container whose line limit is not 1,
    // unlimited included. Only a one-line container with another mode stays unwrapped.
    request.wrap = container.lineBreakMode() == LineBreakMode::byWordWrapping
        || container.lineBreakMode() == LineBreakMode::byCharWrapping || container.maximumNumberOfLines() != 1;
    request.padding = container.lineFragmentPadding();
    return detail::characterIndexAt(detail::layoutText(request), point);
}

} // namespace kit
