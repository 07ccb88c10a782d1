#pragma once

#include "store/CollectionChange.h"
#include "store/Value.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace store::detail {

class Connection;

// One live observation: a query on one table of one file, and whom to tell.
struct Observation {
    QString path;
    QString table;
    QString sql;
    QList<Value> bindings;
    std::function<void(const CollectionChange&)> callback;
    std::atomic<bool> invalidated{false};

    // Used on the notifier's thread only.
    bool reported = false;
    quint64 fingerprint = 0;
};

// The process-wide notifier: every handle of the process tells it which tables of which file a
// commit changed, and it re-reads the observations of those tables on its own thread and
// reports the ones whose result changed. A new observation reports its first result there too,
// so no report ever arrives inside the call that registered it.
class Notifier {
public:
    static Notifier& instance();

    void add(std::shared_ptr<Observation> observation);
    void remove(const std::shared_ptr<Observation>& observation);
    void didCommit(const QString& path, const QList<QString>& tables);

private:
    Notifier();
    ~Notifier();

    struct Job {
        std::shared_ptr<Observation> initial;
        QString path;
        QList<QString> tables;
    };

    void run();
    void evaluate(Observation& observation);
    Connection* connection(const QString& path, base::Error* error);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::shared_ptr<Observation>> m_observations;
    bool m_stopping = false;
    struct OpenFile {
        std::unique_ptr<Connection> connection;
        quint64 device = 0;
        quint64 inode = 0;
    };
    std::map<QString, OpenFile> m_connections;  // notifier thread only
    std::thread m_thread;
};

} // namespace store::detail
