/*
 * Drives the trailing swipe actions of one table row. begin() asks the table's delegate for a
 * configuration, builds an actions view of Label buttons inside the table's content view, and
 * raises the row's cell. Drags and animations then change m_offset, and every change goes through
 * setOffset() to layout(), which slides the cell left by the offset and sizes the buttons from
 * actionFrames(). m_generation is bumped by each begin() and forget(), so deferred callbacks act
 * only while the same opening is current.
 */
#include "TableViewSwipeActions.h"

#include "ValueAnimation.h"

#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TableViewDelegate.h"

#include <QFontMetricsF>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// A swipe action's button: at least this wide, and this much wider than its title.
constexpr qreal kActionMinimumWidth = 74;
constexpr qreal kActionPadding = 30;
constexpr qreal kActionFontSize = 15;

// Both the button labels and naturalActionWidth() use this font, so measured widths match the
// drawn titles.
QFont actionFont(const QWidget* view)
{
    QFont font = view->font();
    font.setPointSizeF(kActionFontSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

TableViewSwipeActions::TableViewSwipeActions(TableView& table)
    : m_table(table)
{
}

// Stops a running animation so its value callback, which captures this, no longer drives
// setOffset().
TableViewSwipeActions::~TableViewSwipeActions()
{
    if (m_animation)
        m_animation->stop();
}

void TableViewSwipeActions::begin(const IndexPath& path)
{
    // Clearing first means a begin() for which the delegate gives no actions still leaves no row
    // open.
    forget();
    TableViewDelegate* delegate = m_table.delegate();
    std::optional<SwipeActionsConfiguration> configuration =
        delegate ? delegate->trailingSwipeActions(&m_table, path) : std::nullopt;
    if (!configuration || configuration->actions.empty())
        return;
    m_row = path;
    m_configuration = std::move(*configuration);
    m_offset = 0;
    ++m_generation;

    auto* actions = new View(m_table.contentView());
    actions->setObjectName(QStringLiteral("swipeActions"));
    actions->setClipsToBounds(true);
    // Presses pass through the actions view; actionAt() finds the button from the frames instead.
    actions->setAttribute(Qt::WA_TransparentForMouseEvents);
    // layout() matches these labels to actionFrames() by child order, so they are created in
    // configuration order.
    for (const ContextualAction& action : m_configuration.actions) {
        auto* button = new Label(action.title, actions);
        button->setObjectName(QStringLiteral("swipeAction"));
        button->setFont(actionFont(&m_table));
        button->setTextColor(Qt::white);
        button->setTextAlignment(Qt::AlignCenter);
        button->setBackgroundColor(action.effectiveBackgroundColor());
    }
    m_actionsView = actions;
    // Raising the cell keeps it stacked above the new actions view and the neighbouring rows while
    // it slides.
    if (TableViewCell* cell = m_table.cellForRow(path))
        cell->raise();
}

void TableViewSwipeActions::beginDrag()
{
    if (m_animation)
        m_animation->stop();
    // Anchoring at the current offset lets a drag that interrupts an animation continue from where
    // it stopped.
    m_dragStart = m_offset;
}

void TableViewSwipeActions::drag(qreal travel)
{
    // Leftward travel is negative and opens the row: from 0, travel -120 gives offset 120, clamped
    // to the table's width.
    setOffset(std::clamp<qreal>(m_dragStart - travel, 0, m_table.width()));
}

void TableViewSwipeActions::setOffset(qreal offset)
{
    m_offset = offset;
    layout();
}

qreal TableViewSwipeActions::naturalActionWidth(const ContextualAction& action) const
{
    const QFontMetricsF metrics(actionFont(&m_table));
    // A title advancing 50.3 gives ceil 51 + 30 = 81, above the 74 minimum.
    return std::max(kActionMinimumWidth, std::ceil(metrics.horizontalAdvance(action.title)) + kActionPadding);
}

qreal TableViewSwipeActions::actionsWidth() const
{
    qreal total = 0;
    for (const ContextualAction& action : m_configuration.actions)
        total += naturalActionWidth(action);
    return total;
}

bool TableViewSwipeActions::isFullSwipe() const
{
    return m_configuration.performsFirstActionWithFullSwipe && m_offset > m_table.width() * TableView::fullSwipeFraction;
}

std::vector<QRectF> TableViewSwipeActions::actionFrames() const
{
    // From the trailing edge: the first action, then the next to its left. Below their full width
    // the buttons share the revealed room in proportion; beyond it the first one takes the rest,
    // and all of it in a full swipe.
    const std::vector<ContextualAction>& actions = m_configuration.actions;
    const qreal natural = actionsWidth();
    const qreal offset = m_offset;
    const qreal height = m_row ? m_table.rectForRow(*m_row).height() : 0;
    std::vector<QRectF> frames;
    qreal right = offset;
    for (size_t i = 0; i < actions.size(); ++i) {
        // With natural widths 80 and 100 (natural 180) at offset 90, each gets half: 40 at x 50–90
        // and 50 at x 0–50. At offset 240, the first takes 80 + 60 = 140.
        qreal w = natural > 0 ? naturalActionWidth(actions[i]) * std::min<qreal>(1, offset / natural) : 0;
        if (i == 0 && offset > natural)
            w += offset - natural;
        if (isFullSwipe())
            w = i == 0 ? offset : 0;
        frames.emplace_back(right - w, 0, w, height);
        right -= w;
    }
    return frames;
}

std::optional<int> TableViewSwipeActions::actionAt(const QPointF& contentPoint) const
{
    if (!m_row || !m_actionsView || m_offset <= 0)
        return std::nullopt;
    // The frames are relative to the actions view, so the content point is shifted into its
    // coordinates.
    const QPointF local = contentPoint - m_actionsView->geometry().topLeft();
    const std::vector<QRectF> frames = actionFrames();
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].contains(local))
            return int(i);
    return std::nullopt;
}

void TableViewSwipeActions::layout()
{
    if (!m_row)
        return;
    const QRectF row = m_table.rectForRow(*m_row);
    if (TableViewCell* cell = m_table.cellForRow(*m_row))
        cell->setGeometry(row.translated(-m_offset, 0).toAlignedRect());
    View* actions = m_actionsView;
    if (!actions)
        return;
    // The actions view covers exactly the strip the shifted cell uncovered at the row's right
    // edge.
    actions->setGeometry(QRectF(row.right() - m_offset, row.top(), m_offset, row.height()).toAlignedRect());
    const std::vector<QRectF> frames = actionFrames();
    const QList<Label*> buttons = actions->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < buttons.size() && size_t(i) < frames.size(); ++i)
        buttons[i]->setGeometry(frames[size_t(i)].toAlignedRect());
    // At zero offset the view has no width, and hiding it keeps it out of the way.
    actions->setVisible(m_offset > 0);
}

void TableViewSwipeActions::stopAnimation()
{
    if (m_animation) {
        // Cutting the table-context connections first means the stopped animation sends no more
        // values or completion to this object.
        QObject::disconnect(m_animation, nullptr, &m_table, nullptr);
        m_animation->stop();
        m_animation->deleteLater();
    }
}

void TableViewSwipeActions::animate(qreal to, std::function<void()> done)
{
    stopAnimation();
    if (m_offset == to) {
        if (done)
            done();
        return;
    }
    // Each animated value goes through setOffset(), so the cell and buttons follow every frame.
    m_animation = startValueAnimation(
        &m_table, {m_offset, to, int(TableView::swipeAnimationDuration.count()), QEasingCurve::OutCubic, {}}, &m_table,
        [this](const QVariant& value) { setOffset(value.toReal()); },
        [done = std::move(done)](QVariantAnimation* animation) {
            animation->deleteLater();
            if (done)
                done();
        });
}

void TableViewSwipeActions::endDrag()
{
    if (!m_row)
        return;
    // The slide to the full width and the first action's handler start together.
    if (isFullSwipe() && !m_configuration.actions.empty()) {
        animate(m_table.width());
        perform(0);
        return;
    }
    const qreal natural = actionsWidth();
    // With natural 180, a release at 95 snaps open to 180 and one at 80 closes.
    if (m_offset >= natural / 2)
        animate(natural);
    else
        close(true);
}

void TableViewSwipeActions::perform(int index)
{
    // m_performing lets an opening perform only once; only forget() clears it.
    if (!m_row || m_performing || index < 0 || size_t(index) >= m_configuration.actions.size())
        return;
    m_performing = true;
    // The action is copied because closing resets m_configuration while the handler may still be
    // running.
    const ContextualAction action = m_configuration.actions[size_t(index)];
    const int generation = m_generation;
    // The QPointer notices a destroyed table. The generation check ignores completions that arrive
    // after the row was closed or another was opened.
    QPointer<TableView> table(&m_table);
    if (action.handler)
        action.handler([this, table, generation](bool) {
            if (table && m_row && m_generation == generation)
                close(true);
        });
}

void TableViewSwipeActions::close(bool animated)
{
    if (!m_row)
        return;
    // A later begin() or forget() changes m_generation, so this animation's completion then does
    // nothing.
    const int generation = m_generation;
    if (!animated) {
        setOffset(0);
        forget();
        return;
    }
    animate(0, [this, generation] {
        if (m_generation == generation)
            forget();
    });
}

void TableViewSwipeActions::forget()
{
    stopAnimation();
    // The cell is put back at its unshifted row frame.
    if (m_row)
        if (TableViewCell* cell = m_table.cellForRow(*m_row))
            cell->setGeometry(m_table.rectForRow(*m_row).toAlignedRect());
    if (m_actionsView) {
        // Hidden at once because deleteLater() removes it only later.
        m_actionsView->hide();
        m_actionsView->deleteLater();
    }
    m_row.reset();
    m_configuration = {};
    m_offset = 0;
    m_dragStart = 0;
    m_performing = false;
    m_actionsView = nullptr;
    // This invalidates any pending animation completion or action completion from this opening.
    ++m_generation;
}

} // namespace kit
