/*
 * Runs one background thread that re-reads observed queries and reports their results. add queues
 * an initial job for a new observation, and didCommit queues a job naming a file and the tables it
 * changed. run takes jobs one at a time under the mutex and evaluates the matching observations
 * outside it. evaluate runs the observation's SQL on a per-file connection kept by the thread and
 * hashes every column of every row. It calls back on an error, or when the hash differs from the
 * last one reported.
 */
#include "Notifier.h"

#include "Connection.h"

#include <QDebug>
#include <QFile>

#include <cstring>

#include <sys/stat.h>

namespace store::detail {

namespace {

// FNV-1a over the bytes of a query's result: a change of any value, of the order or of the
// number of rows changes it.
class Fingerprint {
public:
    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // For each byte, XOR it in and then multiply, with 64-bit wraparound.
        for (size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= 1099511628211ULL;
        }
    }
    void addColumn(sqlite3_stmt* statement, int column)
    {
        const int type = sqlite3_column_type(statement, column);
        // The column's type is hashed first, so the integer 1 and the text "1" give different
        // hashes.
        add(&type, sizeof type);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(statement, column);
            add(&v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(statement, column);
            add(&v, sizeof v);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* v = sqlite3_column_blob(statement, column);
            const int size = sqlite3_column_bytes(statement, column);
            // The length goes in before the bytes, which separates rows holding "ab","c" from rows
            // holding "a","bc".
            add(&size, sizeof size);
            add(v, size_t(size));
            break;
        }
        // A NULL column contributes only its type.
        default:
            break;
        }
    }
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 14695981039346656037ULL;
};

} // namespace

Notifier& Notifier::instance()
{
    static Notifier notifier;
    return notifier;
}

// m_thread is declared last, so every other member is initialized before run starts using them.
Notifier::Notifier() : m_thread([this] { run(); }) {}

Notifier::~Notifier()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Pending jobs are dropped, and run returns as soon as it sees m_stopping.
        m_jobs.clear();
    }
    m_wake.notify_all();
    // join waits for any evaluation already under way, including its callback.
    m_thread.join();
}

void Notifier::add(std::shared_ptr<Observation> observation)
{
    {
        std::lock_guard lock(m_mutex);
        // The observation is listed before its initial job, so commits queued after this point
        // also match it.
        m_observations.push_back(observation);
        m_jobs.push_back({std::move(observation), {}, {}});
    }
    m_wake.notify_one();
}

void Notifier::remove(const std::shared_ptr<Observation>& observation)
{
    // The flag is set before taking the lock, so an evaluation already running on the thread sees
    // it and skips the callback. An initial job still queued for this observation is skipped the
    // same way.
    observation->invalidated = true;
    std::lock_guard lock(m_mutex);
    std::erase(m_observations, observation);
}

void Notifier::didCommit(const QString& path, const QList<QString>& tables)
{
    {
        std::lock_guard lock(m_mutex);
        // A null initial observation marks this job as a commit.
        m_jobs.push_back({nullptr, path, tables});
    }
    m_wake.notify_one();
}

void Notifier::run()
{
    for (;;) {
        Job job;
        std::vector<std::shared_ptr<Observation>> targets;
        {
            std::unique_lock lock(m_mutex);
            // Unused connections are pruned only when the queue is empty, just before the thread
            // waits.
            if (m_jobs.empty()) {
                // Idle: let go of the files nobody observes any more.
                std::erase_if(m_connections, [this](const auto& entry) {
                    return std::none_of(m_observations.begin(), m_observations.end(),
                                        [&](const auto& o) { return o->path == entry.first; });
                });
            }
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            if (job.initial) {
                targets.push_back(job.initial);
            } else {
                for (const auto& o : m_observations) {
                    // Observations that haven't made their first report are skipped, because their
                    // queued initial job will read the newest data anyway.
                    if (o->reported && o->path == job.path && job.tables.contains(o->table))
                        targets.push_back(o);
                }
            }
        }
        // Evaluating outside the lock keeps add, remove and didCommit from waiting on queries or
        // callbacks.
        for (const auto& o : targets)
            evaluate(*o);
    }
}

Connection* Notifier::connection(const QString& path, base::Error* error)
{
    // A file replaced under the same name (deleted and made anew) needs a new connection.
    struct stat info{};
    // When the file can't be stat'ed (for example, it is gone), the cached connection is dropped
    // and cannotOpen is reported.
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        m_connections.erase(path);
        *error = makeError(ErrorCode::cannotOpen);
        return nullptr;
    }
    auto it = m_connections.find(path);
    // A connection is reused only while the path still has the same device and inode; otherwise a
    // fresh one replaces it.
    if (it != m_connections.end() && it->second.device == quint64(info.st_dev) && it->second.inode == quint64(info.st_ino))
        return it->second.connection.get();
    // readWrite mode never creates a missing file.
    auto opened = Connection::open(path, Connection::Mode::readWrite);
    if (!opened) {
        m_connections.erase(path);
        *error = opened.error();
        return nullptr;
    }
    OpenFile& file = m_connections[path];
    file = OpenFile{std::move(*opened), quint64(info.st_dev), quint64(info.st_ino)};
    return file.connection.get();
}

void Notifier::evaluate(Observation& observation)
{
    if (observation.invalidated)
        return;
    CollectionChange change;
    // The first evaluation is reported as initial, and every one after it as an update.
    change.kind = observation.reported ? CollectionChange::Kind::update : CollectionChange::Kind::initial;
    base::Error error;
    Fingerprint fingerprint;
    bool failed = false;
    if (Connection* db = connection(observation.path, &error)) {
        auto statement = db->cached(observation.sql);
        if (!statement) {
            error = statement.error();
            failed = true;
        } else if (auto bound = (*statement)->bind(observation.bindings); !bound) {
            error = bound.error();
            failed = true;
        } else {
            sqlite3_stmt* s = (*statement)->handle();
            // The column count is read once, since it stays the same for every row of the
            // statement.
            const int columns = sqlite3_column_count(s);
            for (;;) {
                auto row = (*statement)->step();
                if (!row) {
                    error = row.error();
                    failed = true;
                    break;
                }
                if (!*row)
                    break;
                ++change.count;
                for (int c = 0; c < columns; ++c)
                    fingerprint.addColumn(s, c);
            }
            (*statement)->reset();
        }
    } else {
        failed = true;
    }
    if (failed) {
        change.kind = CollectionChange::Kind::error;
        change.error = error;
        change.count = 0;
        // Errors are reported every time they happen, and marking the observation reported keeps
        // it matched to later commits.
        observation.reported = true;
        observation.fingerprint = 0;  // the next good read reports again
    } else {
        // If a commit touched the table but left this query's rows, values and order the same, the
        // hash matches and nothing is reported.
        if (observation.reported && observation.fingerprint == fingerprint.value())
            return;
        observation.reported = true;
        observation.fingerprint = fingerprint.value();
    }
    // Checked again because remove can run on another thread while the query is being read.
    if (observation.invalidated)
        return;
    // The exception is caught so the notifier thread survives a throwing callback.
    try {
        observation.callback(change);
    } catch (...) {
        qWarning() << "store: an observation callback threw; the exception was dropped";
    }
}

} // namespace store::detail
