/*
 * Shows toast banners for success and failure on a host widget and removes them on their own. Each
 * show call builds an `AlertView`, attaches it to the given container or the key window, and
 * places it by anchor rules when the host has an anchor layout, or by a computed frame otherwise.
 * It then chains a fade-in, a wait on the main queue and a fade-out that deletes the banner. A
 * `QPointer` guard makes the delayed steps do nothing if the banner is gone by then.
 */
#include "ui/Components/Alert.h"

#include "dispatch/MainQueue.h"
#include "dispatch/ThreadChecks.h"
#include "kit/AnchorLayout.h"
#include "kit/Animation.h"
#include "kit/TextMeasurement.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <chrono>
#include <cmath>

namespace ui {
namespace {

constexpr qreal sideInset = 20;
constexpr qreal containerSpacing = 16;
constexpr qreal windowAnchorSpacing = 24;
// 24 × 60 × 60 seconds.
constexpr double longestDuration = 24 * 60 * 60; // a day: longer waits are taken as a day

QFont toastFont()
{
    return kit::fontWithSize(Fonts::regular(), 14);
}

// Example: 2.5 seconds gives 2500 ms, while zero, negative and NaN give 0 and anything over a day
// is cut to a day.
std::chrono::milliseconds waitFor(double seconds)
{
    if (!(seconds > 0)) // also NaN
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::llround(qMin(seconds, longestDuration) * 1000.0));
}

// The banner's place as a frame, for a host whose Qt layout leaves no room for anchor rules.
QRectF frameWithoutAnchors(AlertView* banner, QWidget* host, const Alert::Position& position, bool inWindow)
{
    // The banner spans the host minus 20 points on each side, and its height follows from that
    // width.
    const qreal width = host->width() - 2 * sideInset;
    const qreal height = banner->heightForWidth(qRound(width));
    const qreal spacing = inWindow ? windowAnchorSpacing : containerSpacing;
    qreal top = kit::safeAreaRect(host).top() + containerSpacing;
    if (QWidget* anchor = position.anchor(); anchor && position.kind() != Alert::Position::Kind::top) {
        const QRectF frame = kit::frameIn(anchor, host);
        // Under: the banner's top sits the spacing below the anchor's bottom. Above: its bottom
        // sits the spacing above the anchor's top, which is why the height is subtracted.
        top = position.kind() == Alert::Position::Kind::under ? frame.bottom() + spacing : frame.top() - spacing - height;
    }
    return QRectF(sideInset, top, width, height);
}

} // namespace

void Alert::showSuccess(const QString& text, const Position& position, QWidget* container,
                        const std::optional<QString>& accessibilityIdentifier, double duration)
{
    YM_ASSERT_MAIN_THREAD();
    // White border and white text on near black.
    auto* banner = new AlertView(std::nullopt, text, Colors::nearBlack(), Qt::white, Qt::white, toastFont());
    kit::setAccessibilityIdentifier(banner, accessibilityIdentifier);
    show(banner, position, container, duration);
}

void Alert::showFailure(const QString& text, const Position& position, QWidget* container,
                        const std::optional<QString>& accessibilityIdentifier, double duration)
{
    YM_ASSERT_MAIN_THREAD();
    auto* banner = new AlertView(std::nullopt, text, Colors::brightRed(), Qt::transparent, Qt::white, toastFont());
    kit::setAccessibilityIdentifier(banner, accessibilityIdentifier);
    show(banner, position, container, duration);
}

void Alert::show(AlertView* banner, const Position& requested, QWidget* container, double duration)
{
    QWidget* host = container ? container : kit::Window::keyWindow();
    // The banner has no parent yet, so it is deleted here rather than left behind.
    if (!host) {
        delete banner;
        return;
    }
    // A position whose anchor is gone (the QPointer reads null) falls back to the top.
    const Position position = requested.anchor() || requested.kind() == Position::Kind::top ? requested : Position::top();
    const bool inWindow = container == nullptr;

    // Alpha starts at 0 so that the fade-in starts from invisible.
    kit::setAlpha(banner, 0);
    banner->setParent(host);
    banner->raise();
    banner->show();

    if (kit::AnchorLayout::of(host)) {
        kit::Placement place(banner);
        place.leading(kit::leadingOf(host), sideInset).trailing(kit::trailingOf(host), -sideInset);
        QWidget* anchor = position.anchor();
        switch (position.kind()) {
        case Position::Kind::top:
            place.top(kit::safeTopOf(host), containerSpacing);
            break;
        case Position::Kind::under:
            // The offset is taken from the anchor's frame now, so the banner does not follow the
            // anchor if it moves later.
            if (inWindow) // the anchor's place when shown, as an offset from the window's top
                place.top(kit::topOf(host), kit::frameIn(anchor, host).bottom() + windowAnchorSpacing);
            else
                place.top(kit::bottomOf(anchor), containerSpacing);
            break;
        case Position::Kind::above:
            if (inWindow) // as an offset from the window's bottom
                place.bottom(kit::bottomOf(host), kit::frameIn(anchor, host).top() - host->height() - windowAnchorSpacing);
            else
                place.bottom(kit::topOf(anchor), -containerSpacing);
            break;
        }
    } else {
        kit::setFrame(banner, frameWithoutAnchors(banner, host, position, inWindow));
    }
    // The rules are applied before the fade, so the banner fades in at its final place.
    if (!inWindow)
        kit::layoutIfNeeded(host);

    // The banner may be deleted while waiting, for example together with its host, so later steps
    // check it through this pointer.
    QPointer<AlertView> guard(banner);
    const auto wait = waitFor(duration);
    // The fade-in's completion schedules the fade-out after the wait, and the fade-out's
    // completion deletes the banner.
    kit::animate(
        fadeInDuration, [&] { kit::setAlpha(banner, 1); },
        [guard, wait](bool) {
            dispatch::MainQueue::asyncAfter(wait, [guard] {
                if (!guard)
                    return;
                kit::animate(
                    fadeOutDuration, [&] { kit::setAlpha(guard, 0); },
                    [guard](bool) { delete guard.data(); });
            });
        });
}

} // namespace ui
