#pragma once

#include "kit/View.h"

#include <QMarginsF>
#include <QPointer>

namespace kit {

// A table view's view of one row. Content goes into contentView() (or onto the cell itself);
// an accessory view (a chevron, a switch) sits at the trailing edge, centred vertically, and the
// content view ends before it. The row's height follows from the anchor rules of the cell's
// subviews and of its content view's subviews (see fittingHeight()).
class TableViewCell : public View {
    Q_OBJECT
public:
    enum class SelectionStyle { none, gray };

    // Room between the accessory and the trailing edge, and between the content and the accessory.
    static constexpr qreal accessoryMargin = 16;
    static constexpr qreal accessorySpacing = 8;

    explicit TableViewCell(QWidget* parent = nullptr);

    // The identifier the table dequeued it under; empty for a cell made by hand.
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    View* contentView() const { return m_contentView; }

    // Takes `view` (null removes the accessory). A hidden accessory takes no room.
    QWidget* accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget* view);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);

    // Highlighted while a press rests on the row; selected after a tap selected it. With the gray
    // selection style either paints the row grey.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // Runs before the table hands the cell out again; reset what the last row set here.
    virtual void prepareForReuse();

    // The height the cell needs at `width`: the least height at which no subview with anchor rules
    // (of the cell and of its content view) gets less height than its content asks at its width.
    // Zero when no rule ties the content to the bottom edge.
    qreal fittingHeight(qreal width);

protected:
    void layoutSubviews() override;
    void paintContent(QPainter& painter) override;

private:
    friend class TableView;
    template <class>
    friend class ReusePool;

    void setSeparator(const QColor& color, const QMarginsF& inset, bool shown);
    QRectF contentFrame(qreal width, qreal height) const;

    QString m_reuseIdentifier;
    View* m_contentView;
    QPointer<QWidget> m_accessoryView;
    View* m_separator;
    QMarginsF m_separatorInset;
    SelectionStyle m_selectionStyle = SelectionStyle::gray;
    bool m_highlighted = false;
    bool m_selected = false;
};

} // namespace kit
