/*
 * Gives each cell a content view child, kept filling the cell's whole rectangle on every layout
 * pass.
 */
#include "kit/CollectionViewCell.h"

namespace kit {

CollectionViewCell::CollectionViewCell(QWidget* parent)
    : CollectionReusableView(parent)
    , m_contentView(new View(this))
{
    m_contentView->setObjectName(QStringLiteral("contentView"));
}

void CollectionViewCell::layoutSubviews()
{
    m_contentView->setGeometry(rect());
    CollectionReusableView::layoutSubviews();
}

} // namespace kit
