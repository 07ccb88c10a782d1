/*
 * Collects work to run alongside a transition. Animations and completions are queued with
 * animateAlongside. perform then runs the transition and the queued animations inside one
 * animation of the coordinator's duration, and runs the completions when it ends.
 */
#include "kit/TransitionCoordinator.h"

#include "kit/Animation.h"

namespace kit {

TransitionCoordinator::TransitionCoordinator(std::chrono::milliseconds duration)
    : m_duration(duration)
{
}

void TransitionCoordinator::animateAlongside(std::function<void()> animation, std::function<void()> completion)
{
    if (animation)
        m_animations.push_back(std::move(animation));
    if (completion)
        m_completions.push_back(std::move(completion));
}

void TransitionCoordinator::perform(const std::shared_ptr<TransitionCoordinator>& coordinator,
                                    const std::function<void()>& transition)
{
    // With no coordinator the transition runs at once, without animation.
    if (!coordinator) {
        if (transition)
            transition();
        return;
    }
    animate(
        coordinator->m_duration,
        [&] {
            if (transition)
                transition();
            coordinator->runAnimations();
        },
        [coordinator](bool) { coordinator->runCompletions(); });
}

void TransitionCoordinator::runAnimations()
{
    // Moved out and cleared before running, so work queued during the run waits for the next run
    // instead of changing the list being walked.
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (auto& animation : animations)
        animation();
}

void TransitionCoordinator::runCompletions()
{
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion();
}

} // namespace kit
