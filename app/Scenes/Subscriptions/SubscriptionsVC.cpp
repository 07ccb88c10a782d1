/*
 * Builds the subscriptions screen around a table fed by a diffable data source. The constructor
 * lays out, configures and binds in that order; bind subscribes to the view model's error,
 * snapshot and loading streams, each delivered on the main scheduler. Taps and swipes read the row
 * back from the data source and pass its subscription to the view model, and failures of those
 * calls come back through the error stream.
 */
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"

#include "app/Scenes/Subscriptions/GrocDataSource.h"
#include "app/Scenes/Subscriptions/Subviews/SubscriptionCell.h"

#include "ui/Colors.h"
#include "ui/Components/Alert.h"

#include "kit/ActivityIndicator.h"
#include "kit/Anchors.h"
#include "kit/Image.h"
#include "kit/TableView.h"
#include "kit/View.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationItem.h"
#include "reactive/MainScheduler.h"
#include "reactive/observeOn.h"

#include <QCoreApplication>
#include <QPointer>

namespace app {

namespace {

constexpr qreal kCloseSymbolSize = 16;
constexpr qreal kSeparatorAlpha = 0.4;
const QColor kDeleteRed(255, 0, 0);

} // namespace

SubscriptionsVC::SubscriptionsVC(std::shared_ptr<SubscriptionsViewModel> viewModel, QObject* parent)
    : kit::ViewController(parent)
    , m_activityIndicator(new kit::ActivityIndicator(kit::ActivityIndicator::Style::medium))
    , m_tableView(new kit::TableView())
    , m_viewModel(std::move(viewModel))
{
    addSubviews();
    configureViews();
    bind();
}

SubscriptionsVC::~SubscriptionsVC()
{
    // Teardown runs in this order: the streams stop delivering, the table stops calling back into
    // this controller, then the data source made with that table is released.
    m_bag.dispose();
    m_tableView->setDelegate(nullptr);
    m_dataSource.reset();
}

void SubscriptionsVC::addSubviews()
{
    QWidget* root = view();
    m_tableView->setParent(root);
    // The table's top follows the safe area's top, while its other edges follow the root's.
    kit::place(m_tableView).leading(kit::leadingOf(root)).trailing(kit::trailingOf(root)).bottom(kit::bottomOf(root))
        .top(kit::safeTopOf(root));
}

void SubscriptionsVC::configureViews()
{
    if (auto* root = qobject_cast<kit::View*>(view()))
        root->setBackgroundColor(ui::Colors::nearBlack());

    nav::NavigationItem* item = nav::navigationItem(this);
    item->setTitle(QCoreApplication::translate("Yestermap", "Subscriptions"));
    // When the symbol can't be made, the button gets an empty image.
    m_closeButton = new nav::BarButtonItem(
        kit::Image::systemSymbol(QStringLiteral("xmark"), kCloseSymbolSize).value_or(kit::Image()));
    connect(m_closeButton, &nav::BarButtonItem::triggered, this, &SubscriptionsVC::closeAction);
    // The spinner sits in the bar next to the close button, wrapped as a bar item.
    item->setRightBarButtonItems({m_closeButton, new nav::BarButtonItem(m_activityIndicator)});

    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->registerCell<SubscriptionCell>(SubscriptionCell::reuseIdentifier());
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::singleLine);
    QColor separator(Qt::white);
    separator.setAlphaF(float(kSeparatorAlpha));
    m_tableView->setSeparatorColor(separator);
    m_tableView->setDelegate(this);
    // Adds 45 points of scrollable space below the last row.
    m_tableView->setContentInset(QMarginsF(0, 0, 0, kBottomInset));
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_dataSource = std::make_unique<GrocDataSource>(
        m_tableView, [](kit::TableView* table, const kit::IndexPath& path, const SubscriptionRow& row) {
            // The identifier was registered with SubscriptionCell in this method, which the static
            // cast relies on; the cell shows only the subscription, not its occurrence.
            auto* cell = static_cast<SubscriptionCell*>(table->dequeueReusableCell(SubscriptionCell::reuseIdentifier(), path));
            if (cell)
                cell->setSubscription(row.subscription);
            return cell;
        });

    m_activityIndicator->setColor(Qt::white);
    m_activityIndicator->setHidesWhenStopped(true);
}

void SubscriptionsVC::bind()
{
    // Every handler runs on the main scheduler, whatever thread the view model emits on, and
    // reaches the controller only through a QPointer.
    const rx::SchedulerPtr main = rx::MainScheduler::instance();
    const QPointer<SubscriptionsVC> self(this);

    (m_viewModel->error() | rx::observeOn(main))
        .subscribe(
            [self](const QString& text) {
                if (!self)
                    return;
                // The toast stays for kFailureDuration, 5 seconds.
                ui::Alert::showFailure(text, ui::Alert::Position::top(), nullptr, std::nullopt,
                                       double(kFailureDuration.count()));
                // A row swiped aside for a delete that failed slides back.
                self->m_tableView->closeSwipe(true);
            },
            m_bag);

    (m_viewModel->snapshot().asObservable() | rx::observeOn(main))
        .subscribe(
            [self](const SubscriptionsSnapshot& snapshot) {
                // Snapshots are applied with the animation flag set.
                if (self)
                    self->m_dataSource->apply(snapshot, true);
            },
            m_bag);

    (m_viewModel->isLoading().asObservable() | rx::observeOn(main))
        .subscribe(
            [self](bool loading) {
                if (!self)
                    return;
                // The spinner hides itself when stopped, as set in configureViews.
                if (loading)
                    self->m_activityIndicator->startAnimating();
                else
                    self->m_activityIndicator->stopAnimating();
            },
            m_bag);
}

void SubscriptionsVC::closeAction() { m_viewModel->close(); }

void SubscriptionsVC::didSelectRow(kit::TableView*, const kit::IndexPath& path)
{
    // A path with no row behind it does nothing.
    if (const std::optional<SubscriptionRow> row = m_dataSource->itemIdentifier(path))
        m_viewModel->openSubscription(row->subscription);
}

std::optional<kit::SwipeActionsConfiguration> SubscriptionsVC::trailingSwipeActions(kit::TableView*,
                                                                                    const kit::IndexPath& path)
{
    const std::optional<SubscriptionRow> row = m_dataSource->itemIdentifier(path);
    if (!row)
        return std::nullopt;
    kit::ContextualAction remove;
    remove.style = kit::ContextualAction::Style::destructive;
    remove.title = QCoreApplication::translate("Yestermap", "Delete");
    remove.backgroundColor = kDeleteRed;
    // The handler captures the subscription by value, not the index path, so a later snapshot that
    // moves rows doesn't change what is deleted; the completion goes unused, and a failed delete
    // slides the row back through the error handler.
    remove.handler = [self = QPointer<SubscriptionsVC>(this), subscription = row->subscription](
                         const kit::ContextualAction::Completion&) {
        if (self)
            self->m_viewModel->deleteSubscription(subscription);
    };
    return kit::SwipeActionsConfiguration{{remove}, true};
}

} // namespace app
