#pragma once

#include "kit/CollectionViewLayout.h"

#include <QMarginsF>

#include <vector>

namespace kit {

// Lays items out in rows, top to bottom, for vertical scrolling. Each section starts on a new
// row below the previous one, inside its section insets; a row takes items while they fit in the
// width (the collection view's width less its content inset's sides and the section's insets)
// with at least the inter-item spacing between them, and rows lie at least the line spacing
// apart. A full row spreads its spare room between its items; a section's last row keeps the
// minimum spacing. Items are centred vertically in their row, which is as tall as its tallest
// item. Sizes, insets and spacings come from the delegate when it is a
// CollectionViewDelegateFlowLayout, per item and per section; else from the layout's values.
class CollectionViewFlowLayout : public CollectionViewLayout {
    Q_OBJECT
public:
    explicit CollectionViewFlowLayout(QObject* parent = nullptr);

    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size);
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF& inset);
    qreal minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);

    void prepare() override;
    QSizeF collectionViewContentSize() const override;
    std::vector<LayoutAttributes> layoutAttributesForElements(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const override;

private:
    struct Row {
        qreal top = 0;
        qreal bottom = 0;
        size_t first = 0; // into m_items
        size_t end = 0;
    };

    QSizeF m_itemSize{50, 50};
    QMarginsF m_sectionInset;
    qreal m_minimumLineSpacing = 10;
    qreal m_minimumInteritemSpacing = 10;

    std::vector<LayoutAttributes> m_items; // in index-path order
    std::vector<size_t> m_sectionStarts;   // into m_items, one per section and the count at the end
    std::vector<Row> m_rows;               // top to bottom
    QSizeF m_contentSize;
    qreal m_preparedWidth = 0;
};

} // namespace kit
