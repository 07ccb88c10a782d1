/*
 * Public location service that forwards each call to a shared PositioningEngine. The constructor
 * moves the engine to the application's thread, and the custom deleter destroys it on that thread.
 * Authorization requests run on the main queue holding only a weak reference. Location watches are
 * refused unless the current status is authorized.
 */
#include "location/PositioningLocationServices.h"

#include "PositioningEngine.h"

#include "location/Errors.h"

#include "dispatch/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace location {

namespace {

// The engine is a QObject of the main thread: delete it there.
void deleteOnItsThread(detail::PositioningEngine* engine)
{
    // On the engine's own thread it is deleted at once; otherwise deleteLater hands the deletion
    // to that thread's event loop.
    if (QThread::currentThread() == engine->thread())
        delete engine;
    else
        engine->deleteLater();
}

} // namespace

PositioningLocationServices::PositioningLocationServices(Options options)
    : m_engine(new detail::PositioningEngine(std::move(options)), &deleteOnItsThread)
{
    // Without a QCoreApplication the engine stays on the thread that created it.
    if (QCoreApplication* app = QCoreApplication::instance(); app && m_engine->thread() != app->thread())
        m_engine->moveToThread(app->thread());
}

PositioningLocationServices::~PositioningLocationServices()
{
    // Streams end here, before the engine's deletion, which the deleter may defer to another
    // thread.
    m_engine->finishWatches();
}

AuthorizationStatus PositioningLocationServices::authorizationStatus() const
{
    return m_engine->status();
}

void PositioningLocationServices::requestWhenInUseAuthorization(std::function<void(base::Result<void>)> completion)
{
    dispatch::MainQueue::async([engine = std::weak_ptr(m_engine), completion = std::move(completion)] {
        // If the engine is gone before the task runs, the completion gets an Other failure
        // instead.
        if (const auto alive = engine.lock())
            alive->request(completion);
        else if (completion)
            completion(base::failure(makeError(ErrorCode::Other)));
    });
}

std::shared_ptr<AsyncStream<AuthorizationStatus>> PositioningLocationServices::watchAuthorization()
{
    return m_engine->watchAuthorization();
}

base::Result<std::shared_ptr<AsyncStream<LocationUpdate>>> PositioningLocationServices::watchLocations()
{
    // The status is checked at call time; a later denial does not end a watch already given.
    if (!isAuthorized(m_engine->status()))
        return base::failure(makeError(ErrorCode::NotAuthorized));
    return m_engine->addLocationWatch();
}

std::optional<AuthorizationStatus> PositioningLocationServices::parseAuthorization(const QString& text)
{
    // Trimmed and lowercased first, so " Denied " reads as Denied.
    const QString key = text.trimmed().toLower();
    if (key == u"notdetermined")
        return AuthorizationStatus::NotDetermined;
    if (key == u"restricted")
        return AuthorizationStatus::Restricted;
    if (key == u"denied")
        return AuthorizationStatus::Denied;
    if (key == u"authorizedalways")
        return AuthorizationStatus::AuthorizedAlways;
    // "authorized" is accepted as another name for AuthorizedWhenInUse.
    if (key == u"authorized" || key == u"authorizedwheninuse")
        return AuthorizationStatus::AuthorizedWhenInUse;
    return std::nullopt;
}

} // namespace location
