#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

// Runs work alongside a transition: an animated presentation or dismissal (a transition without
// animation has none), or a change of a window's size (see ViewController::viewWillTransitionToSize(),
// with a zero duration when the change is not animated). It exists only while the transition is
// under way.
class TransitionCoordinator {
public:
    explicit TransitionCoordinator(std::chrono::milliseconds duration);

    std::chrono::milliseconds transitionDuration() const { return m_duration; }

    // `animation` runs inside the transition's animation block, so changes it makes through the
    // kit (alpha, frames, layout) animate with the transition; `completion` runs when it ends.
    void animateAlongside(std::function<void()> animation, std::function<void()> completion = {});

    // Runs `transition` and then the alongside animations inside one kit::animate() block of the
    // transition's duration, and the completions when it ends (on a later turn of the main queue).
    // For those that run a transition; keeps the coordinator until the completions ran.
    static void perform(const std::shared_ptr<TransitionCoordinator>& coordinator,
                        const std::function<void()>& transition);

    // Used by the presenting machinery.
    void runAnimations();
    void runCompletions();

private:
    std::chrono::milliseconds m_duration;
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void()>> m_completions;
};

} // namespace kit
