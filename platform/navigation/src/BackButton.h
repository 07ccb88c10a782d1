#pragma once

#include "kit/Control.h"

#include <QString>

namespace nav::detail {

// The bar's back button: a chevron and the previous screen's title in the tint colour.
class BackButton : public kit::Control {
    Q_OBJECT
public:
    explicit BackButton(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    void setTintColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    QString m_title;
    QColor m_tint;
};

} // namespace nav::detail
