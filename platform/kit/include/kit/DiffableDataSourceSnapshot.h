#pragma once

#include "kit/IndexPath.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit {

// The sections and items a collection view shows, by identifier. Identifiers are compared with ==
// and hashed with `SectionHash` / `ItemHash`; each appears at most once in a snapshot: appending
// one that is already there (an item in any section) is refused with a warning, the first stays
// where it is. Items appended before any section are refused too.
template <class Section, class Item, class SectionHash = std::hash<Section>, class ItemHash = std::hash<Item>>
class DiffableDataSourceSnapshot {
public:
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfItems() const { return int(m_itemPaths.size()); }
    int numberOfItems(const Section& section) const
    {
        const std::optional<int> index = indexOfSection(section);
        return index ? int(m_items[size_t(*index)].size()) : 0;
    }

    const std::vector<Section>& sectionIdentifiers() const { return m_sections; }
    std::vector<Item> itemIdentifiers() const
    {
        std::vector<Item> all;
        all.reserve(m_itemPaths.size());
        for (const std::vector<Item>& items : m_items)
            all.insert(all.end(), items.begin(), items.end());
        return all;
    }
    std::vector<Item> itemIdentifiers(const Section& section) const
    {
        const std::optional<int> index = indexOfSection(section);
        return index ? m_items[size_t(*index)] : std::vector<Item>();
    }
    // The items of the section at `section` (by position).
    const std::vector<Item>& itemsInSection(int section) const
    {
        static const std::vector<Item> none;
        return section >= 0 && section < numberOfSections() ? m_items[size_t(section)] : none;
    }

    std::optional<int> indexOfSection(const Section& section) const
    {
        const auto found = m_sectionIndex.find(section);
        return found != m_sectionIndex.end() ? std::optional<int>(found->second) : std::nullopt;
    }
    std::optional<IndexPath> indexPathOfItem(const Item& item) const
    {
        const auto found = m_itemPaths.find(item);
        return found != m_itemPaths.end() ? std::optional<IndexPath>(found->second) : std::nullopt;
    }
    std::optional<Item> itemAt(const IndexPath& path) const
    {
        const std::vector<Item>& items = itemsInSection(path.section);
        return path.item >= 0 && path.item < int(items.size()) ? std::optional<Item>(items[size_t(path.item)])
                                                                : std::nullopt;
    }
    bool contains(const Item& item) const { return m_itemPaths.contains(item); }
    // Where the item at `path` of this snapshot stands in `newer`, or nothing when `newer` no longer
    // holds it: how a view carries its cells across an apply().
    std::optional<IndexPath> indexPathIn(const DiffableDataSourceSnapshot& newer, const IndexPath& path) const
    {
        const std::optional<Item> item = itemAt(path);
        return item ? newer.indexPathOfItem(*item) : std::nullopt;
    }

    void appendSections(const std::vector<Section>& sections)
    {
        for (const Section& section : sections) {
            if (m_sectionIndex.contains(section)) {
                qWarning("kit: a snapshot holds each section once; a repeated section is left out");
                continue;
            }
            m_sectionIndex.emplace(section, numberOfSections());
            m_sections.push_back(section);
            m_items.emplace_back();
        }
    }

    // To `section`, or to the last section when none is given.
    void appendItems(const std::vector<Item>& items, const std::optional<Section>& section = std::nullopt)
    {
        const std::optional<int> index = section ? indexOfSection(*section)
                                                 : (m_sections.empty() ? std::nullopt
                                                                       : std::optional<int>(numberOfSections() - 1));
        if (!index) {
            qWarning("kit: items can only be appended to a section of the snapshot; they are left out");
            return;
        }
        std::vector<Item>& target = m_items[size_t(*index)];
        for (const Item& item : items) {
            if (m_itemPaths.contains(item)) {
                qWarning("kit: a snapshot holds each item once; a repeated item is left out, the first stays");
                continue;
            }
            m_itemPaths.emplace(item, IndexPath{*index, int(target.size())});
            target.push_back(item);
        }
    }

private:
    std::vector<Section> m_sections;
    std::vector<std::vector<Item>> m_items;
    std::unordered_map<Section, int, SectionHash> m_sectionIndex;
    std::unordered_map<Item, IndexPath, ItemHash> m_itemPaths;
};

} // namespace kit
