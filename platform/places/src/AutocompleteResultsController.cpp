#include "places/AutocompleteResultsController.h"

#include "PredictionRowDelegate.h"
#include "kit/View.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace places {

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

AutocompleteResultsController::~AutocompleteResultsController()
{
    // The widgets go first, so nothing they send reaches a half-destroyed controller.
    if (isViewLoaded())
        delete view();
}

QWidget* AutocompleteResultsController::loadView()
{
    auto* root = new kit::View();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_field = new QLineEdit(root);
    m_field->setPlaceholderText(QCoreApplication::translate("places", "Search"));
    m_field->setClearButtonEnabled(true);
    m_field->setFrame(false);
    m_field->setMinimumHeight(44);
    m_field->setTextMargins(12, 0, 12, 0);
    m_field->installEventFilter(this);
    layout->addWidget(m_field);

    m_list = new QListWidget(root);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_list->installEventFilter(this);
    m_rowDelegate = new detail::PredictionRowDelegate(m_list);
    m_rowDelegate->colors = m_colors.get();
    m_list->setItemDelegate(m_rowDelegate);
    layout->addWidget(m_list, 1);

    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_session->setQuery(text); });
    QObject::connect(m_list, &QListWidget::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    return root;
}

QLineEdit* AutocompleteResultsController::searchField()
{
    view();
    return m_field;
}

bool AutocompleteResultsController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_field && watched != m_list))
        return kit::ViewController::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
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
    if (!result) {
        fail(result.error());
        return;
    }
    m_predictions = *result;
    if (!m_list)
        return;
    m_list->clear();
    for (const Prediction& prediction : std::as_const(m_predictions)) {
        auto* item = new QListWidgetItem(prediction.fullText, m_list);
        item->setData(detail::PredictionRowDelegate::PrimaryTextRole, prediction.primaryText);
        item->setData(detail::PredictionRowDelegate::SecondaryTextRole, prediction.secondaryText);
        item->setData(detail::PredictionRowDelegate::QueryRole, query);
    }
}

void AutocompleteResultsController::pick(int row)
{
    if (row < 0 || row >= m_predictions.size())
        return;
    m_session->select(m_predictions.at(row), [this](base::Result<Place> place) {
        if (!place)
            return fail(place.error());
        if (const auto delegate = m_delegate.lock())
            delegate->didAutocomplete(this, *place);
    });
}

void AutocompleteResultsController::fail(const base::Error& error)
{
    if (const auto delegate = m_delegate.lock())
        delegate->didFailAutocomplete(this, error);
}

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
