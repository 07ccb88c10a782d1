#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace places::detail {

struct RowColors {
    QColor cellBackground = Qt::white;
    QColor primaryText = QColor(0x21, 0x21, 0x21);
    QColor secondaryText = QColor(0x75, 0x75, 0x75);
    QColor primaryTextHighlight = Qt::black;
    QColor separator = QColor(0xE0, 0xE0, 0xE0);
};

// Draws one prediction of the result list: the primary text with the typed parts
// highlighted, the secondary text under it, and a separator line at the bottom.
class PredictionRowDelegate final : public QStyledItemDelegate {
public:
    enum Role { PrimaryTextRole = Qt::UserRole + 1, SecondaryTextRole, QueryRole };

    using Colors = RowColors;

    static constexpr int kRowHeight = 58;
    static constexpr int kHorizontalInset = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Read on every paint; the owner keeps it alive as long as the delegate.
    const Colors* colors = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace places::detail
