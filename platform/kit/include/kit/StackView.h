#pragma once

#include "kit/View.h"

#include <QList>
#include <QPointer>

class QBoxLayout;

namespace kit {

enum class StackAlignment { fill, leading, center, trailing };

// Lines its arranged subviews up along one axis with fixed spacing; hidden ones take no room.
// Along the axis the subviews share the length (spare room goes to those that can grow); across
// it they are aligned as asked. The stack sizes itself around them.
class StackView : public View {
    Q_OBJECT
public:
    explicit StackView(Qt::Orientation axis = Qt::Horizontal, QWidget* parent = nullptr);

    void addArrangedSubview(QWidget* view);
    void removeArrangedSubview(QWidget* view);
    QList<QWidget*> arrangedSubviews() const;

    Qt::Orientation axis() const { return m_axis; }
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    StackAlignment alignment() const { return m_alignment; }
    void setAlignment(StackAlignment alignment);

private:
    Qt::Alignment itemAlignment() const;

    Qt::Orientation m_axis;
    qreal m_spacing = 0;
    StackAlignment m_alignment = StackAlignment::fill;
    QBoxLayout* m_layout;
    QList<QPointer<QWidget>> m_arranged;
};

} // namespace kit
