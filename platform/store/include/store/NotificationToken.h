#pragma once

#include <memory>

namespace store {

namespace detail {
struct Observation;
}

// Keeps a live observation running. Invalidating it, or destroying the token, ends the
// observation: no callback starts afterwards (one already running finishes).
class NotificationToken {
public:
    NotificationToken() = default;
    explicit NotificationToken(std::shared_ptr<detail::Observation> observation);
    ~NotificationToken();
    NotificationToken(NotificationToken&&) noexcept = default;
    NotificationToken& operator=(NotificationToken&& other) noexcept;
    NotificationToken(const NotificationToken&) = delete;
    NotificationToken& operator=(const NotificationToken&) = delete;

    void invalidate();
    bool isValid() const { return m_observation != nullptr; }

private:
    std::shared_ptr<detail::Observation> m_observation;
};

} // namespace store
