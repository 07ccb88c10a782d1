#pragma once

#include "kit/CollectionReusableView.h"

namespace kit {

// A collection view's view of one item. Its content goes into contentView(), which always
// fills the cell.
class CollectionViewCell : public CollectionReusableView {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr);

    View* contentView() const { return m_contentView; }

protected:
    void layoutSubviews() override;

private:
    View* m_contentView;
};

} // namespace kit
