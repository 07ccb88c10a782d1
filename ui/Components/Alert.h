#pragma once

#include "ui/Components/AlertView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace ui {

// Toasts: short-lived banners that tell the user that something succeeded or failed. Each call
// adds its own banner to the host (the given container, else the key window), fades it in over
// 0.5 s, leaves it for `duration` seconds, fades it out over 0.25 s and removes it. Main thread only.
class Alert {
public:
    Alert() = delete;

    using View = AlertView;

    // Where a banner sits: its top 16 points under an anchor view, its bottom 16 points above an
    // anchor view, or its top 16 points below the top of the host's safe area (with the key window
    // as host and an anchor, 24 points from the anchor's place when shown). A banner whose anchor
    // no longer exists goes to the top.
    class Position {
    public:
        enum class Kind { under, above, top };

        static Position under(QWidget* anchor) { return Position(Kind::under, anchor); }
        static Position above(QWidget* anchor) { return Position(Kind::above, anchor); }
        static Position top() { return Position(Kind::top, nullptr); }

        Kind kind() const { return m_kind; }
        QWidget* anchor() const { return m_anchor; }

    private:
        Position(Kind kind, QWidget* anchor) : m_kind(kind), m_anchor(anchor) {}

        Kind m_kind;
        QPointer<QWidget> m_anchor;
    };

    static constexpr std::chrono::milliseconds fadeInDuration{500};
    static constexpr std::chrono::milliseconds fadeOutDuration{250};

    // A dark banner with a white border and white text. With no container and no key window,
    // nothing is shown.
    static void showSuccess(const QString& text, const Position& position, QWidget* container,
                            const std::optional<QString>& accessibilityIdentifier, double duration);
    // A red banner with white text.
    static void showFailure(const QString& text, const Position& position, QWidget* container,
                            const std::optional<QString>& accessibilityIdentifier, double duration);

private:
    static void show(AlertView* banner, const Position& position, QWidget* container, double duration);
};

} // namespace ui
