/*
 * Keeps the favourites list in step with the store: create() registers one observation whose
 * callback queues a rebuild on the provider's serial queue, where the builder turns the records
 * into photos, the list is stored under a mutex and then published. Adding and removing run
 * synchronously on the caller's thread; only rebuild writes the list.
 */
#include "core/FavoritesProviderService.h"

#include "dispatch/ThreadChecks.h"

#include <QDebug>

namespace core {

namespace {

store::Predicate idPredicate(qint64 id)
{
    // Matches every record with that cid, so duplicates are found and removed together.
    return store::Predicate(QStringLiteral("cid = %d"), {id});
}

} // namespace

std::shared_ptr<FavoritesProviderService> FavoritesProviderService::create(std::shared_ptr<Database> database)
{
    // Plain new because the constructor is private; observeStore needs the shared owner to exist
    // before weak_from_this works, so it cannot run in the constructor.
    std::shared_ptr<FavoritesProviderService> service(new FavoritesProviderService(std::move(database)));
    service->observeStore();
    return service;
}

FavoritesProviderService::FavoritesProviderService(std::shared_ptr<Database> database)
    : m_queue(QStringLiteral("favorites.provider.queue"), dispatch::QoS::Default), m_database(std::move(database))
{
}

FavoritesProviderService::~FavoritesProviderService()
{
    if (m_token)
        m_token->invalidate();
}

void FavoritesProviderService::observeStore()
{
    std::weak_ptr<FavoritesProviderService> weak = weak_from_this();
    auto token = m_database->observe<RealmPhoto>(std::nullopt, [weak](const store::CollectionChange&) {
        if (auto self = weak.lock()) {
            // The task captures the weak pointer again, not self, so a pending rebuild does not
            // keep the provider alive.
            self->m_queue.async([weak] {
                if (auto provider = weak.lock())
                    provider->rebuild();
            });
        }
    });
    // Without an observation no rebuild is ever queued, and the list stays the initial empty one.
    if (!token) {
        qDebug().noquote() << "Favorites observation could not be registered:" << token.error().localizedDescription();
        return;
    }
    m_token = std::move(*token);
}

void FavoritesProviderService::rebuild()
{
    YM_ASSERT_ON_QUEUE(m_queue);
    QList<Photo> photos;
    // A failed read publishes an empty list and leaves the builder's last build unchanged.
    if (auto records = m_database->objects<RealmPhoto>())
        photos = m_builder.build(*records);
    {
        std::lock_guard lock(m_listMutex);
        m_list = photos;
    }
    // Published after the lock is released, so a subscriber that calls list() does not deadlock on
    // the mutex.
    m_listObserver.onNext(photos);
}

QList<Photo> FavoritesProviderService::list() const
{
    std::lock_guard lock(m_listMutex);
    return m_list;
}

bool FavoritesProviderService::isFavorite(qint64 id)
{
    auto records = m_database->objects<RealmPhoto>(idPredicate(id));
    // A failed read counts as not a favourite.
    return records && !records->isEmpty();
}

void FavoritesProviderService::addFavorite(const Photo& photo, base::Completion<void> completion)
{
    completion(m_database->add(QList<RealmPhoto>{record(photo)}));
}

void FavoritesProviderService::removeFavorite(const Photo& photo, base::Completion<void> completion)
{
    auto records = m_database->objects<RealmPhoto>(idPredicate(photo.id));
    if (!records)
        return completion(base::failure(records.error()));
    completion(m_database->cascadeDelete(*records));
}

RealmPhoto FavoritesProviderService::record(const Photo& photo)
{
    RealmPhoto record;
    record.cid = photo.id;
    record.direction = text(photo.direction);
    record.file = photo.file.toString(QUrl::FullyEncoded);
    record.preview = photo.thumb.toString(QUrl::FullyEncoded);
    record.lat = photo.location.latitude;
    record.lng = photo.location.longitude;
    record.title = photo.title;
    record.year1 = photo.yearFrom;
    record.year2 = photo.yearTo;
    return record;
}

std::optional<Photo> FavoritesProviderService::photo(const RealmPhoto& record)
{
    // A fresh builder, so the provider's builder, used on the queue only, is not touched.
    return FavoritesListBuilder().photo(record);
}

} // namespace core
