#pragma once

#include "kit/ViewController.h"
#include "places/AutocompleteResultsDelegate.h"
#include "places/AutocompleteSession.h"
#include "places/PlaceSearch.h"

#include <QColor>
#include <QList>
#include <QPointF>

#include <chrono>
#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QMouseEvent;

namespace kit {
class Button;
}

namespace places {

namespace detail {
class PredictionRowDelegate;
struct RowColors;
}

// A search field with a Cancel button beside it, over a list of predictions for what is typed in
// it. Typing asks for predictions (through an AutocompleteSession: debounced, older questions
// cancelled, one session token per search); picking one, by click, tap, or the arrow keys and
// Return, asks for its details and hands the place to the delegate. Failures go to the delegate
// too, and the search stays open. The bar sits inside the safe area, and the field takes the
// keyboard focus whenever the search appears.
//
// Presented, the search can always be left without a pick: the Cancel button, Esc, or a tap on
// the background outside the bar and the predictions' rows dismiss it, and the delegate hears
// nothing. Used on the main thread.
class AutocompleteResultsController : public kit::ViewController {
    Q_OBJECT
public:
    explicit AutocompleteResultsController(std::shared_ptr<PlaceSearch> search,
                                           std::chrono::milliseconds debounce = AutocompleteSession::kDefaultDebounce,
                                           QObject* parent = nullptr);
    ~AutocompleteResultsController() override;

    // Held weakly.
    void setDelegate(std::weak_ptr<AutocompleteResultsDelegate> delegate) { m_delegate = std::move(delegate); }

    QColor tableCellBackgroundColor() const;
    void setTableCellBackgroundColor(const QColor& color);
    QColor primaryTextColor() const;
    void setPrimaryTextColor(const QColor& color);
    // The typed parts of the primary text, drawn bold in this colour.
    QColor primaryTextHighlightColor() const;
    void setPrimaryTextHighlightColor(const QColor& color);
    QColor secondaryTextColor() const;
    void setSecondaryTextColor(const QColor& color);
    QColor tableCellSeparatorColor() const;
    void setTableCellSeparatorColor(const QColor& color);

    // The field whose text is searched for (for styling and focus); made with the view.
    QLineEdit* searchField();
    // The button that dismisses the search (for its tint); made with the view.
    kit::Button* cancelButton();
    // The predictions shown, in list order.
    const QList<Prediction>& predictions() const { return m_predictions; }

protected:
    QWidget* loadView() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPredictions(const QString& query, const base::Result<QList<Prediction>>& result);
    void pick(int row);
    void moveCurrentRow(int step);
    void fail(const base::Error& error);
    void repaintRows();
    void cancel();
    // A press or release on the root view or the list's viewport; true when it is taken.
    bool backgroundPointer(QWidget* target, QMouseEvent* event);

    std::weak_ptr<AutocompleteResultsDelegate> m_delegate;
    std::unique_ptr<AutocompleteSession> m_session;
    detail::PredictionRowDelegate* m_rowDelegate = nullptr; // the list's child
    QLineEdit* m_field = nullptr;
    kit::Button* m_cancelButton = nullptr;
    QListWidget* m_list = nullptr;
    std::optional<QPointF> m_backgroundPress; // global, of a press on the background
    QList<Prediction> m_predictions;
    std::unique_ptr<detail::RowColors> m_colors;
};

} // namespace places
