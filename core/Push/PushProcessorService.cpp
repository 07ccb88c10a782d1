/*
 * Turns a tapped notification's payload into a newPhotos event. The "notificationType" text must
 * name newPhotos, and "newPhotos" must be a JSON text holding an array of archive photo objects.
 * The decoded photos are converted to photo items and published on the subject. Any failing step
 * returns without publishing, and only the parse and decode failures are logged.
 */
#include "core/Push/PushProcessorService.h"

#include "core/PhotoItemConversion.h"
#include "core/PhotosResponseData.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace core {

namespace {

// The value under `key` when it is a text.
std::optional<QString> text(const QVariantMap& userInfo, const QString& key)
{
    const QVariant value = userInfo.value(key);
    // Only a value whose metatype is exactly QString counts, so a number or byte array under the
    // key gives nothing.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

void PushProcessorService::process(const QVariantMap& userInfo)
{
    const auto type = text(userInfo, QStringLiteral("notificationType"));
    if (!type || notificationType(*type) != NotificationType::newPhotos)
        return;
    const auto newPhotos = text(userInfo, QStringLiteral("newPhotos"));
    if (!newPhotos)
        return;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(newPhotos->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug().noquote() << "newPhotos is not JSON:" << parseError.errorString() << "at offset" << parseError.offset;
        return;
    }
    const auto photos = PhotosResponseData::Photo::decodeList(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
    if (!photos) {
        qDebug().noquote() << "newPhotos is not an array of archive photo objects";
        return;
    }
    m_event.onNext(NotificationEvent<std::any>{NotificationType::newPhotos, std::any(photoItems(*photos))});
}

} // namespace core
