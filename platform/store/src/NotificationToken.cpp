/*
 * Ends one observation: on invalidate, destruction or move-assignment, the token passes its
 * observation to the notifier's remove once, then forgets it.
 */
#include "store/NotificationToken.h"

#include "Notifier.h"

namespace store {

NotificationToken::NotificationToken(std::shared_ptr<detail::Observation> observation) : m_observation(std::move(observation)) {}

NotificationToken::~NotificationToken()
{
    invalidate();
}

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept
{
    if (this != &other) {
        invalidate();
        m_observation = std::move(other.m_observation);
    }
    return *this;
}

void NotificationToken::invalidate()
{
    // The token is emptied first, so a second invalidate or a later destructor call does nothing.
    if (auto observation = std::exchange(m_observation, nullptr))
        detail::Notifier::instance().remove(observation);
}

} // namespace store
