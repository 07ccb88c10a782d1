#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace photos {

enum class AuthorizationStatus { notDetermined, restricted, denied, authorized, limited };

enum class AccessLevel { addOnly, readWrite };

// Whether the program may use the photo library, and the request for it.
class Authorization {
public:
    virtual ~Authorization() = default;
    virtual AuthorizationStatus status() const = 0;
    // Answers with the status after asking; the handler runs on a background thread, never
    // inside the call.
    virtual void request(AccessLevel level, std::function<void(AuthorizationStatus)> handler) = 0;
};

// The desktop's answer: authorised where the pictures folder can be written (or made), denied
// otherwise. Asking changes nothing: the answer is the same status.
class FolderAuthorization final : public Authorization {
public:
    explicit FolderAuthorization(QString folder);
    AuthorizationStatus status() const override;
    void request(AccessLevel level, std::function<void(AuthorizationStatus)> handler) override;

private:
    QString m_folder;
};

// A stand-in for tests: reports `status` until asked, then answers `answer` and reports it
// from then on. It remembers how often and at which level it was asked.
class FixedAuthorization final : public Authorization {
public:
    FixedAuthorization(AuthorizationStatus status, AuthorizationStatus answer);
    AuthorizationStatus status() const override;
    void request(AccessLevel level, std::function<void(AuthorizationStatus)> handler) override;

    int requestCount() const;
    AccessLevel lastRequestedLevel() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace photos
