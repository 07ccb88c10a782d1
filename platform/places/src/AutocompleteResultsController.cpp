/*
 * Builds the search bar (a field and a Cancel button over a list of predictions) and links it to
 * an AutocompleteSession. Each edit of the field goes to the session, whose handler refills the
 * list through showPredictions. A click on a row or Return goes through pick to
 * AutocompleteSession::select, and the place or the error then goes to the weakly held delegate.
 * One event filter, installed on the root, the field, the list and the list's viewport, handles
 * the keys and the background taps. m_backgroundPress carries a background press over to its
 * release. The row colours live in one RowColors that the row delegate reads through a pointer.
 */
#include "places/AutocompleteResultsController.h"

#include "PredictionRowDelegate.h"
#include "kit/Anchors.h"
#include "kit/Button.h"
#include "kit/PointerTracker.h"
#include "kit/View.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QListWidget>
#include <QMouseEvent>

namespace places {
namespace {

// Gap between the bar's parts and the edges of the safe area.
constexpr qreal kBarMargin = 8;
constexpr qreal kFieldHeight = 36;
// Pixel size shared by the field's font and the Cancel button's title.
constexpr int kBarFontPixels = 17;

} // namespace

// The session and its handler are set up before any view exists, so predictions() works without a
// view; the handler's `this` stays valid because the session is owned here and drops answers once
// destroyed.
AutocompleteResultsController::AutocompleteResultsController(std::shared_ptr<PlaceSearch> search,
                                                             std::chrono::milliseconds debounce, QObject* parent)
    : kit::ViewController(parent),
      m_session(std::make_unique<AutocompleteSession>(std::move(search), debounce)),
      m_colors(std::make_unique<detail::RowColors>())
{
    m_session->setPredictionsHandler([this](const QString& query, const base::Result<QList<Prediction>>& result) {
        showPredictions(query, result);
    });
}

// Deleting the view also deletes the row delegate, the list's child, which holds a raw pointer
// into m_colors, before the members are freed.
AutocompleteResultsController::~AutocompleteResultsController()
{
    // The widgets go first, so nothing they send reaches a half-destroyed controller.
    if (isViewLoaded())
        delete view();
}

QWidget* AutocompleteResultsController::loadView()
{
    auto* root = new kit::View();
    root->installEventFilter(this);

    m_field = new QLineEdit(root);
    m_field->setPlaceholderText(QCoreApplication::translate("places", "Search"));
    m_field->setClearButtonEnabled(true);
    m_field->setFrame(false);
    m_field->setTextMargins(8, 0, 8, 0);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(kBarFontPixels);
    m_field->setFont(fieldFont);
    m_field->installEventFilter(this);
    // Focus given to the root is passed on to the field.
    root->setFocusProxy(m_field);

    m_cancelButton = new kit::Button(root);
    m_cancelButton->setTitle(QCoreApplication::translate("places", "Cancel"));
    m_cancelButton->setFont(fieldFont);

    m_list = new QListWidget(root);
    m_list->setFrameShape(QFrame::NoFrame);
    // StrongFocus lets the list take keyboard focus; its key presses still reach eventFilter
    // through the filter installed below.
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(true);
    // Every layer of the list is made transparent so the root shows through below the last row.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_list->installEventFilter(this);
    m_rowDelegate = new detail::PredictionRowDelegate(m_list);
    // The delegate reads colours through this pointer, so the colour setters only need to repaint.
    m_rowDelegate->colors = m_colors.get();
    m_list->setItemDelegate(m_rowDelegate);

    // The button is pinned to the trailing safe edge and centred on the field, and the field's
    // trailing edge is pinned to the button's leading edge, so the field's width follows the
    // button's.
    kit::place(m_cancelButton).trailing(kit::safeTrailingOf(root), -kBarMargin).centerY(kit::centerYOf(m_field))
        .height(kFieldHeight);
    kit::place(m_field).top(kit::safeTopOf(root), kBarMargin).leading(kit::safeLeadingOf(root), kBarMargin)
        .trailing(kit::leadingOf(m_cancelButton), -kBarMargin).height(kFieldHeight);
    // The list spans the root's full width, not just the safe area, from below the field down to
    // the safe bottom.
    kit::place(m_list).top(kit::bottomOf(m_field), kBarMargin).leading(kit::leadingOf(root))
        .trailing(kit::trailingOf(root)).bottom(kit::safeBottomOf(root));

    // A tap on the background (the root itself, or the list where it has no rows) cancels; the
    // list keeps its own handling of what comes to it. Fingers arrive as mouse events here.
    m_list->viewport()->installEventFilter(this);

    // Clearing through the clear button is an edit too; the session answers blank text at once
    // with no predictions.
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_session->setQuery(text); });
    // A row number matches m_predictions because showPredictions adds items in that list's order.
    QObject::connect(m_list, &QListWidget::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    QObject::connect(m_cancelButton, &kit::Button::touchUpInside, this, [this] { cancel(); });
    return root;
}

// view() is called first so that m_field exists by the time it is returned.
QLineEdit* AutocompleteResultsController::searchField()
{
    view();
    return m_field;
}

kit::Button* AutocompleteResultsController::cancelButton()
{
    view();
    return m_cancelButton;
}

void AutocompleteResultsController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // Typing goes to the field as soon as the search is on screen.
    m_field->setFocus(Qt::OtherFocusReason);
}

// Presses, double clicks and releases on the root or the viewport go to backgroundPointer; key
// presses are handled only for the field and the list, and everything else falls through to the
// base class.
bool AutocompleteResultsController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) {
        if (isViewLoaded() && (watched == view() || (m_list && watched == m_list->viewport())))
            return backgroundPointer(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    }
    if (type != QEvent::KeyPress || (watched != m_field && watched != m_list))
        return kit::ViewController::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Handled keys are consumed, so the field never sees Return and the list's own arrow-key
    // navigation is replaced by moveCurrentRow.
    switch (key->key()) {
    case Qt::Key_Escape:
        cancel();
        return true;
    case Qt::Key_Down:
        moveCurrentRow(1);
        return true;
    case Qt::Key_Up:
        moveCurrentRow(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return in the field picks the marked prediction, or the first one.
        pick(m_list->currentRow() >= 0 ? m_list->currentRow() : 0);
        return true;
    default:
        return kit::ViewController::eventFilter(watched, event);
    }
}

// Moves the marked row and keeps it in range and in view. With no row marked (-1), Down gives 0
// and Up gives clamp(-2) = 0; at the last row, Down stays there.
void AutocompleteResultsController::moveCurrentRow(int step)
{
    if (m_list->count() == 0)
        return;
    const int row = std::clamp(m_list->currentRow() + step, 0, m_list->count() - 1);
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
}

void AutocompleteResultsController::showPredictions(const QString& query, const base::Result<QList<Prediction>>& result)
{
    // A failure goes to the delegate and leaves the rows shown as they were.
    if (!result) {
        fail(result.error());
        return;
    }
    // Stored before the view check, so predictions() is right even when no view was made.
    m_predictions = *result;
    if (!m_list)
        return;
    m_list->clear();
    for (const Prediction& prediction : std::as_const(m_predictions)) {
        auto* item = new QListWidgetItem(prediction.fullText, m_list);
        item->setData(detail::PredictionRowDelegate::PrimaryTextRole, prediction.primaryText);
        item->setData(detail::PredictionRowDelegate::SecondaryTextRole, prediction.secondaryText);
        // Each row keeps the query it answers, so the delegate can mark the typed parts even while
        // newer typing is pending.
        item->setData(detail::PredictionRowDelegate::QueryRole, query);
    }
}

// Out-of-range rows, such as Return on an empty list, are ignored.
void AutocompleteResultsController::pick(int row)
{
    if (row < 0 || row >= m_predictions.size())
        return;
    m_session->select(m_predictions.at(row), [this](base::Result<Place> place) {
        // A failed details call reaches the delegate as didFailAutocomplete; the search stays
        // open.
        if (!place)
            return fail(place.error());
        // With the delegate gone, the place is dropped.
        if (const auto delegate = m_delegate.lock())
            delegate->didAutocomplete(this, *place);
    });
}

void AutocompleteResultsController::fail(const base::Error& error)
{
    if (const auto delegate = m_delegate.lock())
        delegate->didFailAutocomplete(this, error);
}

void AutocompleteResultsController::cancel()
{
    // Nothing happens unless this controller was presented.
    dismiss(true);
}

// Only the left button counts. A press, or a double click standing in for a second press, records
// its global position when it lands on the background and clears it otherwise. A release cancels
// only when its press was recorded and the release is also on the background, no farther than the
// slop away: a press at (100,200) and a release at (103,204) are 5 apart.
bool AutocompleteResultsController::backgroundPointer(QWidget* target, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // On the viewport, "background" means a point with no row under it; anything on the root
    // counts as background.
    const bool onBackground = target == view() || !m_list->indexAt(event->position().toPoint()).isValid();
    // A second press soon after the first comes as a double click.
    if (event->type() != QEvent::MouseButtonRelease) {
        m_backgroundPress = onBackground ? std::optional<QPointF>(event->globalPosition()) : std::nullopt;
    } else if (const std::optional<QPointF> press = std::exchange(m_backgroundPress, std::nullopt)) {
        if (onBackground && QLineF(*press, event->globalPosition()).length() <= kit::PointerRules().slop)
            cancel();
    }
    // The root takes its own presses, so that their releases come back to it; the list keeps its.
    return target == view();
}

// Before the view exists there is nothing to repaint; the colours are still stored and used once
// rows are drawn.
void AutocompleteResultsController::repaintRows()
{
    if (m_list)
        m_list->viewport()->update();
}

QColor AutocompleteResultsController::tableCellBackgroundColor() const { return m_colors->cellBackground; }
QColor AutocompleteResultsController::primaryTextColor() const { return m_colors->primaryText; }
QColor AutocompleteResultsController::primaryTextHighlightColor() const { return m_colors->primaryTextHighlight; }
QColor AutocompleteResultsController::secondaryTextColor() const { return m_colors->secondaryText; }
QColor AutocompleteResultsController::tableCellSeparatorColor() const { return m_colors->separator; }

void AutocompleteResultsController::setTableCellBackgroundColor(const QColor& color)
{
    m_colors->cellBackground = color;
    repaintRows();
}

void AutocompleteResultsController::setPrimaryTextColor(const QColor& color)
{
    m_colors->primaryText = color;
    repaintRows();
}

void AutocompleteResultsController::setPrimaryTextHighlightColor(const QColor& color)
{
    m_colors->primaryTextHighlight = color;
    repaintRows();
}

void AutocompleteResultsController::setSecondaryTextColor(const QColor& color)
{
    m_colors->secondaryText = color;
    repaintRows();
}

void AutocompleteResultsController::setTableCellSeparatorColor(const QColor& color)
{
    m_colors->separator = color;
    repaintRows();
}

} // namespace places
