/*
 * Lays out and paints a navigation bar with a back button, a centred title or a left-aligned
 * large-title band, one left item and a row of right items. setItems takes the top NavigationItem
 * and an optional back title, rebuilds the item views through clearItems and showItem, and runs
 * again whenever that item emits changed. layoutSubviews puts the back button or left item at the
 * leading end and the right items from the trailing end, then centres the title in the room the
 * wider end leaves. Shown views are kept as item/view pairs in m_itemViews and m_leftItemView:
 * custom views go back to their items when cleared, and generated buttons are deleted.
 */
#include "navigation/NavigationBar.h"

#include "BackButton.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationItem.h"

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace nav {
namespace {

// Tint used at start and whenever setTintColor gets an invalid colour.
const QColor defaultTint(0x00, 0x7A, 0xFF);
// Painted behind the bar only when there is no background image and the view's own background
// colour is invalid or fully transparent.
const QColor defaultBarColor(0xF9, 0xF9, 0xF9, 0xF0);
// Colour of the half-pixel bottom line drawn when no shadow image is set.
const QColor defaultHairline(0, 0, 0, 0x4D);
// Generated buttons are grown to at least this width and height during layout; custom views are
// not grown.
constexpr qreal itemMinimumSide = 44;
// Room between the bar buttons and the bar's ends.
constexpr qreal barInset = 8;
// Left and right margin of the large-title band.
constexpr qreal largeTitleInset = 16;

// A font in the attributes wins and pixelSize and weight are ignored; otherwise a default font is
// built at that pixel size and weight.
QFont fontOf(const TextAttributes& attributes, int pixelSize, QFont::Weight weight)
{
    if (attributes.font)
        return *attributes.font;
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Hidden by its own choice (hide(), setHidden(true)), not merely for want of a shown parent.
bool hiddenByItself(const QWidget* view)
{
    // WA_WState_ExplicitShowHide is set once show or hide has been called on the widget, so this
    // tells an explicit hide apart from a child that simply was never shown.
    return view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

} // namespace

// The back button and the large title start hidden; setItems and setPrefersLargeTitles decide
// later whether they show.
NavigationBar::NavigationBar(QWidget* parent)
    : kit::View(parent)
    , m_tintColor(defaultTint)
    , m_backButton(new detail::BackButton(this))
    , m_titleLabel(new kit::Label(this))
    , m_largeTitleLabel(new kit::Label(this))
{
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_largeTitleLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_backButton->hide();
    m_largeTitleLabel->hide();
    connect(m_backButton, &kit::Control::touchUpInside, this, &NavigationBar::backTapped);
    // The attributes are still empty here, so this applies the default fonts and black text.
    applyAttributes();
}

// Hands custom views back to their items before Qt deletes this widget's children, so a custom
// view is not destroyed along with the bar.
NavigationBar::~NavigationBar() { clearItems(); }

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes)
{
    m_titleAttributes = attributes;
    applyAttributes();
}

void NavigationBar::setLargeTitleTextAttributes(const TextAttributes& attributes)
{
    m_largeTitleAttributes = attributes;
    applyAttributes();
}

void NavigationBar::setPrefersLargeTitles(bool prefers)
{
    if (prefers == m_prefersLargeTitles)
        return;
    m_prefersLargeTitles = prefers;
    // Only one of the two labels is visible at any time.
    m_largeTitleLabel->setVisible(prefers);
    m_titleLabel->setVisible(!prefers);
    // heightFor depends on this flag, so the size hint and the parent's layout must be redone; the
    // parent decides where the bar goes and how tall it is.
    updateGeometry();
    setNeedsLayout();
    if (parentWidget())
        parentWidget()->update();
    if (auto* host = qobject_cast<kit::View*>(parentWidget()))
        host->setNeedsLayout();
}

void NavigationBar::setTintColor(const QColor& color)
{
    // Stored first, because tintFor falls back to it for items that have no tint of their own.
    m_tintColor = color.isValid() ? color : defaultTint;
    m_backButton->setTintColor(m_tintColor);
    // Only generated buttons are re-tinted; custom views keep their own colours.
    for (auto& [item, view] : m_itemViews)
        if (auto* button = qobject_cast<kit::Button*>(view.data()); button && item)
            button->setTintColor(tintFor(item));
    if (auto* button = qobject_cast<kit::Button*>(m_leftItemView.second.data()); button && m_leftItemView.first)
        button->setTintColor(tintFor(m_leftItemView.first));
}

QColor NavigationBar::tintFor(const BarButtonItem* item) const
{
    // An item's own valid tint takes precedence over the bar's tint.
    return item && item->tintColor().isValid() ? item->tintColor() : m_tintColor;
}

void NavigationBar::setBackgroundImage(std::optional<kit::Image> image)
{
    m_backgroundImage = std::move(image);
    update();
}

void NavigationBar::setShadowImage(std::optional<kit::Image> image)
{
    m_shadowImage = std::move(image);
    update();
}

qreal NavigationBar::heightFor(qreal topInset) const
{
    // For example, a top inset of 20 gives 20 plus rowHeight, plus largeTitleHeight as well when
    // large titles are preferred.
    return topInset + rowHeight + (m_prefersLargeTitles ? largeTitleHeight : 0);
}

void NavigationBar::applyAttributes()
{
    // Defaults are a 17-pixel demi-bold title and a 34-pixel bold large title, both black unless
    // the attributes give a font or a foreground colour.
    m_titleLabel->setFont(fontOf(m_titleAttributes, 17, QFont::DemiBold));
    m_titleLabel->setTextColor(m_titleAttributes.foregroundColor.value_or(Qt::black));
    m_largeTitleLabel->setFont(fontOf(m_largeTitleAttributes, 34, QFont::Bold));
    m_largeTitleLabel->setTextColor(m_largeTitleAttributes.foregroundColor.value_or(Qt::black));
    m_backButton->setTintColor(m_tintColor);
    setNeedsLayout();
}

void NavigationBar::clearItems()
{
    // Moves the left pair into the list so one loop handles both; std::exchange leaves
    // m_leftItemView empty, and an empty pair is skipped below.
    m_itemViews.push_back(std::exchange(m_leftItemView, {}));
    for (auto& [item, view] : m_itemViews) {
        // A view that was destroyed elsewhere reads as null here and is skipped.
        if (!view)
            continue;
        // Only the item's current customView is spared; a generated button is deleted, which also
        // cuts its connections to the item.
        if (item && view == item->customView()) {
            view->setParent(nullptr); // the item keeps it, hidden by itself or not
        } else {
            delete view.data();
        }
    }
    m_itemViews.clear();
}

QWidget* NavigationBar::showItem(BarButtonItem* item)
{
    if (QWidget* view = item->customView()) {
        // A custom view keeps its own visibility (a stopped spinner stays hidden).
        const bool hidden = hiddenByItself(view);
        // setParent leaves a widget hidden, so its own hidden state is read before the call and
        // put back after it.
        view->setParent(this);
        view->setHidden(hidden);
        return view;
    }
    auto* button = new kit::Button(item->image(), this);
    // A button with an image gets no title; the title only stands in when there is no image.
    if (!item->image())
        button->setTitle(item->title());
    button->setTintColor(tintFor(item));
    connect(button, &kit::Control::touchUpInside, item, &BarButtonItem::triggered);
    // The button is the connection's context, so this re-tinting stops once clearItems deletes the
    // button.
    connect(item, &BarButtonItem::changed, button, [this, button, item] { button->setTintColor(tintFor(item)); });
    button->show();
    return button;
}

void NavigationBar::setItems(NavigationItem* top, std::optional<QString> backTitle)
{
    // The item is reconnected only when it changes, so repeated calls with the same item don't
    // pile up connections; each changed signal reruns setItems with the stored back title.
    if (m_item != top) {
        disconnect(m_itemConnection);
        m_item = top;
        if (top)
            m_itemConnection = connect(top, &NavigationItem::changed, this, [this] { setItems(m_item, m_backTitle); });
    }
    m_backTitle = std::move(backTitle);

    m_title = top ? top->title() : QString();
    showTitle();
    BarButtonItem* leftItem = top ? top->leftBarButtonItem() : nullptr;
    // The back button shows only when a back title is given and no left item takes its place.
    m_backButton->setVisible(m_backTitle.has_value() && !leftItem);
    if (m_backTitle)
        m_backButton->setTitle(m_backTitle->isEmpty() ? QCoreApplication::translate("nav", "Back") : *m_backTitle);

    clearItems();
    if (top) {
        // Views are stored in the item's order, and layoutSubviews places the first one rightmost.
        for (BarButtonItem* item : top->rightBarButtonItems())
            m_itemViews.emplace_back(item, showItem(item));
        if (leftItem)
            m_leftItemView = {leftItem, showItem(leftItem)};
    }
    // Layout runs at once so the new views have frames before the next paint.
    setNeedsLayout();
    layoutIfNeeded();
}

QString NavigationBar::title() const { return m_title; }

void NavigationBar::showTitle()
{
    // A title longer than its room ends in an ellipsis, in the row and in the large band alike.
    for (kit::Label* label : {m_titleLabel, m_largeTitleLabel})
        label->setText(QFontMetricsF(label->font()).elidedText(m_title, Qt::ElideRight, label->width()));
}

bool NavigationBar::showsLargeTitle() const { return m_prefersLargeTitles; }

QWidget* NavigationBar::backButton() const { return m_backButton; }

QWidget* NavigationBar::viewFor(const BarButtonItem* item) const
{
    // Right items are searched first, then the left item; an item that isn't shown gives nullptr.
    for (const auto& [shown, view] : m_itemViews)
        if (shown == item)
            return view;
    // The null check keeps a null query from matching an empty left pair.
    return item && m_leftItemView.first == item ? m_leftItemView.second.data() : nullptr;
}

void NavigationBar::layoutSubviews()
{
    // The button row begins below the safe-area top inset.
    const qreal top = kit::safeAreaInsets(this).top();
    const QRectF row(0, top, width(), rowHeight);

    qreal leadingUsed = 0;
    if (m_backButton->isVisible()) {
        // The back button is capped at a third of the bar's width.
        const qreal w = std::min<qreal>(m_backButton->sizeHint().width(), width() / 3.0);
        kit::setFrame(m_backButton, QRectF(0, row.top(), w, rowHeight));
        leadingUsed = w;
    }
    const auto itemSize = [this](QWidget* view) {
        // Uses the size hint, falling back to the current size when the hint is invalid; then caps
        // every item at a third of the width and at the row height.
        QSizeF size = view->sizeHint().isValid() ? QSizeF(view->sizeHint()) : QSizeF(view->size());
        if (qobject_cast<kit::Button*>(view))
            size = size.expandedTo(QSizeF(itemMinimumSide, itemMinimumSide));
        return size.boundedTo(QSizeF(width() / 3.0, rowHeight));
    };
    // A left item replaces the back button's leading width; setItems never shows both together.
    if (QWidget* view = m_leftItemView.second) {
        const QSizeF size = itemSize(view);
        kit::setFrame(view, QRectF(QPointF(barInset, row.center().y() - size.height() / 2), size));
        leadingUsed = barInset + size.width();
    }
    // Right items are placed leftward from the trailing inset, so the first item in the list sits
    // rightmost.
    qreal x = width() - barInset;
    for (auto& [item, view] : m_itemViews) {
        if (!view)
            continue;
        const QSizeF size = itemSize(view);
        x -= size.width();
        kit::setFrame(view, QRectF(QPointF(x, row.center().y() - size.height() / 2), size));
    }
    // Includes the trailing inset; for example, width 375 with two 44-wide buttons gives x = 375 -
    // 8 - 44 - 44 = 279, so trailingUsed is 96.
    const qreal trailingUsed = width() - x;
    // Using the wider end on both sides keeps the title centred; leading 60 and trailing 96 give a
    // title from 96 to width - 96.
    const qreal side = std::max(leadingUsed, trailingUsed);
    kit::setFrame(m_titleLabel, QRectF(side, row.top(), std::max<qreal>(0, width() - 2 * side), rowHeight));
    // The large-title band sits directly below the button row.
    kit::setFrame(m_largeTitleLabel,
                  QRectF(largeTitleInset, row.bottom(), std::max<qreal>(0, width() - 2 * largeTitleInset), largeTitleHeight));
    showTitle();
}

void NavigationBar::paintContent(QPainter& painter)
{
    const QRectF bounds = rect();
    // With no background image, the view's own background is left as it is unless it is invalid or
    // fully transparent; an image without a bitmap paints nothing.
    if (!m_backgroundImage) {
        if (!backgroundColor().isValid() || backgroundColor().alpha() == 0)
            painter.fillRect(bounds, defaultBarColor);
    } else if (m_backgroundImage->hasBitmap()) {
        painter.drawImage(bounds, m_backgroundImage->displayBitmap());
    }
    // With no shadow image, a half-pixel hairline is drawn along the bottom; a shadow image is
    // drawn at its own height across the full width.
    if (!m_shadowImage) {
        painter.fillRect(QRectF(0, bounds.bottom() - 0.5, bounds.width(), 0.5), defaultHairline);
    } else if (m_shadowImage->hasBitmap()) {
        const qreal h = m_shadowImage->size().height();
        painter.drawImage(QRectF(0, bounds.bottom() - h, bounds.width(), h), m_shadowImage->displayBitmap());
    }
}

} // namespace nav
