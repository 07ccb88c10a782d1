#pragma once

#include "kit/AttributedString.h"
#include "kit/Label.h"

#include <QPointF>
#include <QSizeF>

#include <vector>

namespace kit {

class LayoutManager;

// The area text is laid out in: its size (0 or less in an extent means unlimited), the empty room at
// both ends of each line, how lines break and how many there may be (0: any number).
class TextContainer {
public:
    explicit TextContainer(const QSizeF& size = {});

    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size) { m_size = size; }
    qreal lineFragmentPadding() const { return m_lineFragmentPadding; }
    void setLineFragmentPadding(qreal padding) { m_lineFragmentPadding = padding; }
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    int maximumNumberOfLines() const { return m_maximumNumberOfLines; }
    void setMaximumNumberOfLines(int lines) { m_maximumNumberOfLines = qMax(0, lines); }

private:
    QSizeF m_size;
    qreal m_lineFragmentPadding = 5;
    LineBreakMode m_lineBreakMode = LineBreakMode::byWordWrapping;
    int m_maximumNumberOfLines = 0;
};

// Holds a text and tells the layout managers attached to it.
class TextStorage {
public:
    explicit TextStorage(AttributedString text = {});
    ~TextStorage();
    TextStorage(const TextStorage&) = delete;
    TextStorage& operator=(const TextStorage&) = delete;

    const AttributedString& text() const { return m_text; }
    void setText(const AttributedString& text) { m_text = text; }

    void addLayoutManager(LayoutManager* manager);
    void removeLayoutManager(LayoutManager* manager);
    const std::vector<LayoutManager*>& layoutManagers() const { return m_managers; }

private:
    AttributedString m_text;
    std::vector<LayoutManager*> m_managers;
};

// Lays the text of its storage out in its containers and answers hit tests. Neither the
// containers nor the storage are owned.
class LayoutManager {
public:
    LayoutManager() = default;
    ~LayoutManager();
    LayoutManager(const LayoutManager&) = delete;
    LayoutManager& operator=(const LayoutManager&) = delete;

    void addTextContainer(TextContainer* container);
    const std::vector<TextContainer*>& textContainers() const { return m_containers; }
    TextStorage* textStorage() const { return m_storage; }

    // The index of the character nearest to `point` (container coordinates) when the storage's
    // text is laid out in `container`; 0 when there is no text.
    int characterIndex(const QPointF& point, const TextContainer& container) const;

private:
    friend class TextStorage;

    std::vector<TextContainer*> m_containers;
    TextStorage* m_storage = nullptr;
};

} // namespace kit
