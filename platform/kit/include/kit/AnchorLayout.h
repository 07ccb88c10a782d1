#pragma once

#include "kit/Anchors.h"

#include <QHash>
#include <QLayout>
#include <QList>
#include <QSet>

namespace kit {

// The layout of a view whose subviews are placed by anchors (see Anchors.h). Subviews without
// rules are left where they are. Its size hint and height-for-width come from the subviews pinned
// to both of its edges, so a view sizes itself around its content.
class AnchorLayout : public QLayout {
    Q_OBJECT
public:
    explicit AnchorLayout(QWidget* owner);
    ~AnchorLayout() override;

    // The anchor layout of `owner`, made on first use; null (with a warning) when `owner` already
    // has a Qt layout of another kind.
    static AnchorLayout* of(QWidget* owner);

    // The rules of `child` (a child widget of the owner), added on first use.
    Rules rules(const QWidget* child) const;
    void setRules(QWidget* child, const Rules& rules);

    // Applies every rule now with the owner's current size.
    void layoutNow();

    // The frame `child` gets when the owner's bounds are `bounds`.
    QRectF frameFor(const QWidget* child, const QRectF& bounds) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QLayoutItem* item = nullptr;
        Rules rules;
    };

    QHash<const QWidget*, QRectF> computeFrames(const QRectF& bounds) const;
    QRectF resolve(const Item& item, const QRectF& bounds, const QHash<const QWidget*, QRectF>& done) const;
    std::optional<qreal> value(const std::optional<Pin>& pin, const QRectF& bounds,
                               const QHash<const QWidget*, QRectF>& done) const;
    void watch(QWidget* anchorView) const;
    void watchPlaceInWindow(QWidget* view) const;
    void addWatched(QWidget* w) const;
    int indexOf(const QWidget* child) const;
    qreal contentExtent(bool vertical, qreal otherExtent) const;

    QList<Item> m_items;
    mutable QSet<QObject*> m_watched;
};

} // namespace kit
