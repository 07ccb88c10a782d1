#pragma once

#include "navigation/TextAttributes.h"

#include "kit/Image.h"
#include "kit/View.h"

#include <QPointer>

#include <optional>
#include <utility>
#include <vector>

namespace kit {
class Label;
}

namespace nav {

class BarButtonItem;
class NavigationItem;
namespace detail {
class BackButton;
}

// The bar along the top of a navigation controller: below the top safe-area inset, a row with the
// back button (or the top item's left bar button in its place), the title and the trailing bar buttons, and, when large titles are preferred, a
// second band with the title in large type at the leading edge (the row's title is then hidden).
//
// Appearance:
// - title and large-title text attributes: colour and font of the two titles (defaults: black,
//   17 points semibold and 34 points bold);
// - tint colour: the back button and the bar buttons drawn by the bar (images and titles) that have
//   no tint of their own (default #007AFF);
// - background image: absent gives the default light bar; an image without a bitmap gives no
//   bar background at all (a transparent bar), so only the view's background colour shows;
// - shadow image: absent gives the default hairline along the bottom; an image without a bitmap none.
class NavigationBar : public kit::View {
    Q_OBJECT
public:
    static constexpr qreal rowHeight = 44;
    static constexpr qreal largeTitleHeight = 52;

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    TextAttributes titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TextAttributes& attributes);
    TextAttributes largeTitleTextAttributes() const { return m_largeTitleAttributes; }
    void setLargeTitleTextAttributes(const TextAttributes& attributes);
    bool prefersLargeTitles() const { return m_prefersLargeTitles; }
    void setPrefersLargeTitles(bool prefers);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);
    const std::optional<kit::Image>& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::optional<kit::Image> image);
    const std::optional<kit::Image>& shadowImage() const { return m_shadowImage; }
    void setShadowImage(std::optional<kit::Image> image);

    // The bar's full height below a top safe-area inset of `topInset` points.
    qreal heightFor(qreal topInset) const;

    // What the bar shows: the top item, and the back button's title when there is something to go back to.
    void setItems(NavigationItem* top, std::optional<QString> backTitle);

    QString title() const;
    bool showsLargeTitle() const;
    QWidget* backButton() const;
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* largeTitleLabel() const { return m_largeTitleLabel; }
    // The widget that shows `item`, null when the bar does not show it.
    QWidget* viewFor(const BarButtonItem* item) const;

signals:
    void backTapped();

protected:
    void layoutSubviews() override;
    void paintContent(QPainter& painter) override;

private:
    void applyAttributes();
    void clearItems();
    QWidget* showItem(BarButtonItem* item);
    QColor tintFor(const BarButtonItem* item) const;
    void showTitle();

    TextAttributes m_titleAttributes;
    TextAttributes m_largeTitleAttributes;
    bool m_prefersLargeTitles = false;
    QColor m_tintColor;
    std::optional<kit::Image> m_backgroundImage;
    std::optional<kit::Image> m_shadowImage;

    QString m_title;
    QPointer<NavigationItem> m_item;
    QMetaObject::Connection m_itemConnection;
    std::optional<QString> m_backTitle;
    detail::BackButton* m_backButton;
    kit::Label* m_titleLabel;
    kit::Label* m_largeTitleLabel;
    // Each shown item with the widget that shows it (a button the bar made, or the item's custom view).
    std::vector<std::pair<QPointer<BarButtonItem>, QPointer<QWidget>>> m_itemViews;
    // The left bar button and its widget, when the top item has one.
    std::pair<QPointer<BarButtonItem>, QPointer<QWidget>> m_leftItemView;
};

} // namespace nav
