#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace kit {

// Runs animations alongside an animated presentation or dismissal. It exists only while an
// animated transition is under way; a transition without animation has none.
class TransitionCoordinator {
public:
    explicit TransitionCoordinator(std::chrono::milliseconds duration);

    std::chrono::milliseconds transitionDuration() const { return m_duration; }

    // `animation` runs inside the transition's animation block, so changes it makes through the
    // kit (alpha, frames, layout) animate with the transition; `completion` runs when it ends.
    void animateAlongside(std::function<void()> animation, std::function<void()> completion = {});

    // Used by the presenting machinery.
    void runAnimations();
    void runCompletions();

private:
    std::chrono::milliseconds m_duration;
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void()>> m_completions;
};

} // namespace kit
