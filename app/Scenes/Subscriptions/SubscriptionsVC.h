#pragma once

#include "app/Scenes/Subscriptions/SubscriptionsViewModel.h"

#include "kit/TableViewDelegate.h"
#include "kit/ViewController.h"
#include "reactive/DisposeBag.h"

#include <chrono>
#include <memory>

namespace kit {
class ActivityIndicator;
class TableView;
} // namespace kit

namespace nav {
class BarButtonItem;
}

namespace app {

class GrocDataSource;

// The subscriptions list: one row per subscription with its title, counts and date; a swipe
// deletes a row, a tap opens the new photos of a row that has some, the close button closes the
// flow. Failures show as toasts at the top of the key window. Main thread only; it owns its view
// model.
class SubscriptionsVC final : public kit::ViewController, public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFailureDuration{5};
    static constexpr qreal kBottomInset = 45;

    explicit SubscriptionsVC(std::shared_ptr<SubscriptionsViewModel> viewModel, QObject* parent = nullptr);
    ~SubscriptionsVC() override;

    SubscriptionsViewModel& viewModel() const { return *m_viewModel; }
    kit::TableView* tableView() const { return m_tableView; }
    kit::ActivityIndicator* activityIndicator() const { return m_activityIndicator; }
    nav::BarButtonItem* closeButton() const { return m_closeButton; }
    GrocDataSource& dataSource() const { return *m_dataSource; }

    void closeAction();

    // Table delegate
    void didSelectRow(kit::TableView* table, const kit::IndexPath& path) override;
    std::optional<kit::SwipeActionsConfiguration> trailingSwipeActions(kit::TableView* table,
                                                                       const kit::IndexPath& path) override;

private:
    void addSubviews();
    void configureViews();
    void bind();

    kit::ActivityIndicator* m_activityIndicator;
    nav::BarButtonItem* m_closeButton = nullptr;
    kit::TableView* m_tableView;
    std::unique_ptr<GrocDataSource> m_dataSource;
    rx::DisposeBag m_bag;
    std::shared_ptr<SubscriptionsViewModel> m_viewModel;
};

} // namespace app
