/*
 * Lays out cells in rows that wrap to the collection view's width, one section after another down
 * the page. prepare() does all the computing. It reads each section's sizes, insets and spacings
 * from the view's delegate when that delegate is a flow delegate, and falls back to the layout's
 * own settings otherwise. It stores each cell's attributes, the index where each section starts,
 * and each row's vertical extent. The query methods only read these stored results, so they
 * reflect the last prepare() call. Every setter and every width change invalidates the layout.
 */
#include "kit/CollectionViewFlowLayout.h"

#include "kit/CollectionView.h"
#include "kit/CollectionViewDataSource.h"
#include "kit/CollectionViewDelegateFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Sizes computed in floating point may miss an exact fit by a rounding error.
constexpr qreal kFitTolerance = 0.001;

// Maps NaN, infinities and negatives to 0, so a bad size or spacing cannot push positions to
// infinity; e.g. -5 gives 0 and 12 stays 12.
qreal finiteOrZero(qreal value)
{
    return std::isfinite(value) ? std::max<qreal>(0, value) : 0;
}

} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout(QObject* parent)
    : CollectionViewLayout(parent)
{
}

void CollectionViewFlowLayout::setItemSize(const QSizeF& size)
{
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const QMarginsF& inset)
{
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(qreal spacing)
{
    m_minimumLineSpacing = finiteOrZero(spacing);
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(qreal spacing)
{
    m_minimumInteritemSpacing = finiteOrZero(spacing);
    invalidateLayout();
}

void CollectionViewFlowLayout::prepare()
{
    m_items.clear();
    m_sectionStarts.clear();
    m_rows.clear();
    CollectionView* view = collectionView();
    if (!view) {
        m_contentSize = {};
        // Keeps the closing entry so m_sectionStarts always has one more entry than there are
        // sections; with none, layoutAttributesForItem rejects every path.
        m_sectionStarts.push_back(0);
        return;
    }
    auto* flow = dynamic_cast<CollectionViewDelegateFlowLayout*>(view->delegate());
    const QMarginsF contentInset = view->contentInset();
    // Rows wrap within the view width less the content inset, and the content size reports this
    // same width.
    const qreal width = std::max<qreal>(0, view->width() - contentInset.left() - contentInset.right());
    // Records the full widget width, which shouldInvalidateLayoutForBoundsChange compares new
    // bounds against.
    m_preparedWidth = view->width();

    qreal y = 0;
    for (int section = 0; section < view->numberOfSections(); ++section) {
        // A nullopt answer from the delegate falls back to the layout's own setting, separately
        // for each section.
        const QMarginsF inset = flow ? flow->insetForSection(view, this, section).value_or(m_sectionInset) : m_sectionInset;
        const qreal lineSpacing = finiteOrZero(
            flow ? flow->minimumLineSpacing(view, this, section).value_or(m_minimumLineSpacing) : m_minimumLineSpacing);
        const qreal itemSpacing = finiteOrZero(flow ? flow->minimumInteritemSpacing(view, this, section)
                                                          .value_or(m_minimumInteritemSpacing)
                                                    : m_minimumInteritemSpacing);
        const qreal available = std::max<qreal>(0, width - inset.left() - inset.right());
        const int count = view->numberOfItems(section);
        // Index in m_items of this section's first cell; the next entry bounds the section, since
        // a section's cells are stored together in item order.
        m_sectionStarts.push_back(m_items.size());
        y += inset.top();

        std::vector<QSizeF> sizes;
        // A negative count is treated as zero, and the row loop below then never runs.
        sizes.reserve(size_t(std::max(0, count)));
        for (int item = 0; item < count; ++item) {
            const QSizeF size = flow ? flow->sizeForItem(view, this, {section, item}).value_or(m_itemSize) : m_itemSize;
            sizes.emplace_back(finiteOrZero(size.width()), finiteOrZero(size.height()));
        }
        int first = 0;
        bool firstRow = true;
        while (first < count) {
            // As many items as fit, at least one.
            int end = first + 1;
            // The first item is placed even if it is wider than the space available, so each row
            // takes at least one item and the loop always advances.
            qreal used = sizes[size_t(first)].width();
            while (end < count && used + itemSpacing + sizes[size_t(end)].width() <= available + kFitTolerance) {
                used += itemSpacing + sizes[size_t(end)].width();
                ++end;
            }
            const bool lastRow = end == count;
            const int n = end - first;
            // Rows other than a section's last are justified by spreading the leftover width over
            // the gaps. E.g. available 300, three items 80 wide, spacing 10: used is 260 and
            // spacing becomes 10 + 40/2 = 30, so x runs 0, 110, 220 and the row ends at 300. Last
            // rows and single-item rows keep the minimum spacing and stay left-aligned.
            const qreal spacing = !lastRow && n > 1 ? itemSpacing + std::max<qreal>(0, available - used) / (n - 1)
                                                    : itemSpacing;
            qreal rowHeight = 0;
            for (int i = first; i < end; ++i)
                rowHeight = std::max(rowHeight, sizes[size_t(i)].height());
            // Line spacing goes only between rows, never above a section's first row.
            if (!firstRow)
                y += lineSpacing;
            firstRow = false;
            qreal x = inset.left();
            const size_t rowStart = m_items.size();
            for (int i = first; i < end; ++i) {
                const QSizeF size = sizes[size_t(i)];
                m_items.push_back(LayoutAttributes::cell({section, i},
                    QRectF(QPointF(x, y + (rowHeight - size.height()) / 2), size)));
                x += size.width() + spacing;
            }
            // Rows are appended in increasing y, which the binary search in
            // layoutAttributesForElements relies on.
            m_rows.push_back(Row{y, y + rowHeight, rowStart, m_items.size()});
            y += rowHeight;
            first = end;
        }
        y += inset.bottom();
    }
    m_sectionStarts.push_back(m_items.size());
    // The height includes the last section's bottom inset; with no sections it is 0.
    m_contentSize = QSizeF(width, y);
}

QSizeF CollectionViewFlowLayout::collectionViewContentSize() const
{
    return m_contentSize;
}

std::vector<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElements(const QRectF& rect) const
{
    std::vector<LayoutAttributes> found;
    // Rows lie top to bottom: skip to the first that reaches into the rectangle.
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), rect.top(),
                                [](const Row& r, qreal top) { return r.bottom < top; });
    // A row can reach into the rectangle while a shorter, centred item in it does not, so each
    // frame is still tested.
    for (; row != m_rows.end() && row->top <= rect.bottom(); ++row)
        for (size_t i = row->first; i < row->end; ++i)
            if (m_items[i].frame.intersects(rect))
                found.push_back(m_items[i]);
    return found;
}

std::optional<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(const IndexPath& path) const
{
    // The section needs a following start entry; e.g. with two sections the starts are {0, a, b},
    // so section 1 passes and section 2 fails.
    if (path.section < 0 || size_t(path.section) + 1 >= m_sectionStarts.size() || path.item < 0)
        return std::nullopt;
    const size_t index = m_sectionStarts[size_t(path.section)] + size_t(path.item);
    if (index >= m_sectionStarts[size_t(path.section) + 1])
        return std::nullopt;
    return m_items[index];
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const
{
    // Only a width change rewraps the rows; a height change keeps them.
    return newBounds.width() != m_preparedWidth;
}

} // namespace kit
