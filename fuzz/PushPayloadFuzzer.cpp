// A push message's data as the push processor receives it. The input is read two ways: as the
// "newPhotos" text of a new-photos notification (the photo list the payload carries), and,
// when it is a JSON object, as the whole data object the push gateway delivers.

#include "FuzzTarget.h"

#include "core/Push/NotificationType.h"
#include "core/Push/PushProcessorService.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    core::PushProcessorService processor;
    processor.process({{QStringLiteral("notificationType"), core::rawValue(core::NotificationType::newPhotos)},
                       {QStringLiteral("newPhotos"), QString::fromUtf8(input)}});
    const QJsonDocument document = QJsonDocument::fromJson(input);
    if (document.isObject())
        processor.process(document.object().toVariantMap());
    return 0;
}
