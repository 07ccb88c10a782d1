/*
 * An action sheet gathers its actions before its view is loaded, builds an ActionSheetView from
 * them and presents itself in the custom style through a transitioning delegate it owns. At each
 * presentation the delegate reads the presenting window's idiom: on a tablet the sheet becomes a
 * popover beside its source view with no cancel row, elsewhere a bottom sheet over a dimmed
 * screen. The ActionSheetPresentation it returns places the sheet and adds a dimming view whose
 * tap cancels. Rows report their index to choose(); choose() and cancel() both go through
 * finish(), which dismisses once and runs the chosen handler in the dismissal's completion.
 */
#include "kit/ActionSheetController.h"

#include "ActionSheetView.h"
#include "kit/PresentationController.h"
#include "kit/TapGestureRecognizer.h"
#include "kit/TransitionCoordinator.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include <algorithm>

namespace kit {
namespace {

// Sizes are in points; the phone margin keeps the bottom sheet off the container's sides and, at
// least, off its bottom.
constexpr qreal kPhoneMargin = 8;
constexpr qreal kPhoneMaximumWidth = 420;
constexpr qreal kPopoverWidth = 300;
constexpr qreal kPopoverGap = 8;
constexpr qreal kDimmingAlpha = 0.4;

// Places the sheet (at the bottom over a dimmed screen, or as a popover by its source view) and
// turns a tap beside it into a cancel.
class ActionSheetPresentation : public PresentationController {
public:
    ActionSheetPresentation(ActionSheetController* sheet, ViewController* presenting, bool popover)
        : PresentationController(sheet, presenting)
        , m_sheet(sheet)
        , m_popover(popover)
    {
    }

    QRectF frameOfPresentedViewInContainerView() const override
    {
        QWidget* container = containerView();
        auto* face = m_sheet ? qobject_cast<detail::ActionSheetView*>(m_sheet->view()) : nullptr;
        if (!container || !face)
            return {};
        const QRectF bounds(container->rect());
        if (!m_popover) {
            // Example: a container 375 wide gives min(420, 375 − 16) = 359, centred at x = 8; with
            // a bottom safe inset of 34 the sheet's bottom sits 34 above the container's,
            // otherwise 8.
            const qreal width = std::min(kPhoneMaximumWidth, bounds.width() - 2 * kPhoneMargin);
            const qreal height = face->heightForWidth(width);
            const qreal bottom = bounds.bottom() - std::max(kPhoneMargin, safeAreaInsets(container).bottom());
            return QRectF(bounds.center().x() - width / 2, bottom - height, width, height);
        }
        // The popover starts centred in the container and only moves beside the source when there
        // is one.
        const qreal width = std::min(kPopoverWidth, bounds.width() - 2 * kPopoverGap);
        const qreal height = face->heightForWidth(width);
        QRectF frame(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
        // The source must be on the container's window, since frameIn() needs both views on one
        // window.
        if (QWidget* source = m_sheet->sourceView(); source && source->window() == container->window()) {
            const QRectF anchor = frameIn(source, container);
            frame.moveLeft(anchor.center().x() - width / 2);
            // Below the source when it fits, else above it.
            if (anchor.bottom() + kPopoverGap + height <= bounds.bottom() - kPopoverGap)
                frame.moveTop(anchor.bottom() + kPopoverGap);
            else
                frame.moveBottom(anchor.top() - kPopoverGap);
        }
        // The clamp keeps the popover 8 inside every edge; the std::max keeps the clamp's upper
        // bound no lower than its lower one when the container is narrower than the popover plus
        // two gaps. Example: 1024 wide and 300 wide gives a left edge in [8, 716].
        frame.moveLeft(std::clamp(frame.left(), kPopoverGap, std::max(kPopoverGap, bounds.right() - kPopoverGap - width)));
        frame.moveTop(std::clamp(frame.top(), kPopoverGap, std::max(kPopoverGap, bounds.bottom() - kPopoverGap - height)));
        return frame;
    }

    void presentationTransitionWillBegin() override
    {
        QWidget* container = containerView();
        m_dimming = new View(container);
        m_dimming->setObjectName(QStringLiteral("actionSheetDimming"));
        // A popover leaves the screen undimmed: the colour is almost transparent while the view's
        // own alpha becomes 1, above the 0.01 below which it would let touches through, so a tap
        // beside the popover still reaches the recognizer.
        m_dimming->setBackgroundColor(m_popover ? QColor(0, 0, 0, 1) : QColor(Qt::black));
        m_dimming->setGeometry(container->rect());
        // Lowered beneath the container's other children, so taps on the sheet itself reach the
        // sheet rather than the dimming.
        m_dimming->lower();
        m_dimming->show();
        // The recognizer is a child of the dimming view and goes with it; the guarded sheet
        // pointer makes a tap after the sheet is gone do nothing.
        auto* tap = new TapGestureRecognizer(
            [sheet = m_sheet](TapGestureRecognizer&) {
                if (sheet)
                    sheet->cancel();
            },
            m_dimming);
        tap->attach(m_dimming);
        const qreal shown = m_popover ? 1.0 : kDimmingAlpha;
        // Animated: fades in from 0 with the transition; not animated: takes its final alpha at
        // once.
        if (TransitionCoordinator* coordinator = transitionCoordinator()) {
            setAlpha(m_dimming, 0);
            coordinator->animateAlongside([dimming = m_dimming, shown] { setAlpha(dimming, shown); });
        } else {
            setAlpha(m_dimming, shown);
        }
    }

    // Only an animated dismissal fades the dimming out here.
    void dismissalTransitionWillBegin() override
    {
        if (TransitionCoordinator* coordinator = transitionCoordinator())
            coordinator->animateAlongside([dimming = m_dimming] { setAlpha(dimming, 0); });
    }

    // Keeps the dimming covering the whole container when it resizes, before the base places the
    // sheet.
    void containerViewWillLayoutSubviews() override
    {
        if (m_dimming && containerView())
            m_dimming->setGeometry(containerView()->rect());
        PresentationController::containerViewWillLayoutSubviews();
    }

private:
    QPointer<ActionSheetController> m_sheet;
    QPointer<View> m_dimming;
    bool m_popover;
};

} // namespace

class ActionSheetController::Transitioning : public TransitioningDelegate {
public:
    explicit Transitioning(ActionSheetController* sheet)
        : m_sheet(sheet)
    {
    }
    PresentationController* presentationController(ViewController*, ViewController* presenting, ViewController*) override
    {
        // A presenter outside a kit::Window is treated as a phone.
        const auto* window = presenting ? qobject_cast<const Window*>(presenting->view()->window()) : nullptr;
        // Decided at each presentation, so the same sheet adapts to whichever window presents it.
        m_sheet->m_popover = window && window->idiom() == Idiom::tablet;
        // A popover has no cancel row, as a tap beside it cancels; heightForWidth() then leaves
        // that row out.
        if (auto* face = qobject_cast<detail::ActionSheetView*>(m_sheet->view()))
            face->setShowsCancel(!m_sheet->m_popover);
        return new ActionSheetPresentation(m_sheet, presenting, m_sheet->m_popover);
    }

private:
    ActionSheetController* m_sheet;
};

ActionSheetController::ActionSheetController(const QString& title, QObject* parent)
    : ViewController(parent)
    , m_title(title)
    , m_transitioning(std::make_unique<Transitioning>(this))
{
    // The custom style makes the presentation ask the delegate for its presentation controller.
    setModalPresentationStyle(ModalPresentationStyle::custom);
    setTransitioningDelegate(m_transitioning.get());
}

// Members are destroyed before the base destructor runs, so the pointer is cleared here to keep
// ViewController from holding the deleted delegate.
ActionSheetController::~ActionSheetController() { setTransitioningDelegate(nullptr); }

void ActionSheetController::addAction(AlertAction action)
{
    // The view is built from the actions in loadView(), so later additions would never show.
    if (isViewLoaded()) {
        qWarning("kit: actions are added to an action sheet before it is shown");
        return;
    }
    if (action.style == AlertAction::Style::cancel
        && std::ranges::any_of(m_actions, [](const AlertAction& a) { return a.style == AlertAction::Style::cancel; })) {
        qWarning("kit: an action sheet has one cancel action; another is left out");
        return;
    }
    m_actions.push_back(std::move(action));
}

QWidget* ActionSheetController::loadView()
{
    // Each row reports its index in m_actions, the cancel action included.
    return new detail::ActionSheetView(m_title, m_actions, [this](int index) { choose(index); });
}

void ActionSheetController::choose(int index)
{
    // An index outside the actions is ignored.
    if (index < 0 || index >= int(m_actions.size()))
        return;
    finish(m_actions[size_t(index)].handler);
}

void ActionSheetController::cancel()
{
    const auto found = std::ranges::find_if(m_actions, [](const AlertAction& a) { return a.style == AlertAction::Style::cancel; });
    // Without a cancel action the sheet still dismisses, with no handler to run.
    finish(found != m_actions.end() ? found->handler : std::function<void()>());
}

void ActionSheetController::finish(std::function<void()> handler)
{
    // One choice per showing: later taps during the dismissal do nothing.
    if (m_finishing || !presentingViewController())
        return;
    m_finishing = true;
    // A presented controller without a parent is deleted after its dismissal, so the completion
    // checks the guard before touching the sheet, yet still runs the handler it holds.
    QPointer<ActionSheetController> guard(this);
    dismiss(true, [guard, handler = std::move(handler)] {
        if (guard)
            guard->m_finishing = false;
        if (handler)
            handler();
    });
}

} // namespace kit
