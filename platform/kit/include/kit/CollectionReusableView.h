#pragma once

#include "kit/LayoutAttributes.h"
#include "kit/View.h"

#include <QString>

namespace kit {

// A view a collection view shows for one element and reuses for another once the first leaves
// the bounds: supplementary views derive from it directly, cells through CollectionViewCell.
class CollectionReusableView : public View {
    Q_OBJECT
public:
    explicit CollectionReusableView(QWidget* parent = nullptr);

    // Empty until the collection view dequeues the view.
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // The attributes last applied.
    const LayoutAttributes& layoutAttributes() const { return m_attributes; }

protected:
    // Before the view is handed out again for another element; the default does nothing.
    virtual void prepareForReuse() {}
    // After the collection view placed the view by `attributes` (frame, alpha); the default does
    // nothing. Called with every new layout of the element.
    virtual void applyLayoutAttributes(const LayoutAttributes& attributes) { Q_UNUSED(attributes); }

private:
    friend class CollectionView;
    template <class>
    friend class ReusePool;
    QString m_reuseIdentifier;
    LayoutAttributes m_attributes;
};

} // namespace kit
