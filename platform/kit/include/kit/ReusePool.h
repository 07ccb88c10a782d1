#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <vector>

namespace kit {

// The views an item view keeps for reuse, by queue (a reuse identifier, or a supplementary kind
// with one), and the factories that make new views for each queue.
//
// - take() hands out the last view put back under the queue, after its prepareForReuse(); else a
//   new one from the queue's factory, given the reuse identifier and `parent`. Null, with a warning
//   that names the identifier, when the queue has no factory or the factory made nothing.
// - put() queues a view again. A view without a reuse identifier was not made here and can never
//   be asked for again: it is deleted (later) instead of being kept hidden for good.
//
// `View` is a widget with reuseIdentifier() and prepareForReuse(), and this pool as a friend.
// Main thread only.
template <class View>
class ReusePool {
public:
    using Factory = std::function<View*()>;

    void registerFactory(const QString& queue, Factory factory) { m_factories[queue] = std::move(factory); }

    // `what` names the kind of view in the warning ("table cell", "cell", ...).
    View* take(const QString& queue, const QString& reuseIdentifier, QWidget* parent, const QString& what)
    {
        if (auto queued = m_queues.find(queue); queued != m_queues.end() && !queued->second.empty()) {
            View* view = queued->second.back();
            queued->second.pop_back();
            view->prepareForReuse();
            return view;
        }
        const auto factory = m_factories.find(queue);
        View* view = factory != m_factories.end() && factory->second ? factory->second() : nullptr;
        if (!view) {
            qWarning("kit: no %s is registered for the reuse identifier %s", qPrintable(what),
                     qPrintable(reuseIdentifier));
            return nullptr;
        }
        view->m_reuseIdentifier = reuseIdentifier;
        view->setParent(parent);
        return view;
    }

    void put(const QString& queue, View* view)
    {
        if (view->reuseIdentifier().isEmpty())
            view->deleteLater();
        else
            m_queues[queue].push_back(view);
    }

    // The views queued under `queue` now.
    size_t queued(const QString& queue) const
    {
        const auto found = m_queues.find(queue);
        return found == m_queues.end() ? 0 : found->second.size();
    }

private:
    std::unordered_map<QString, Factory> m_factories;
    std::unordered_map<QString, std::vector<View*>> m_queues;
};

} // namespace kit
