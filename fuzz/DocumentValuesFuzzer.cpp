// The sample backend's document values: typed fields as a client sends them, read into plain
// JSON. Whatever reads must survive being written back as typed fields and read again.

#include "FuzzTarget.h"

#include "samplebackend/FirestoreValue.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    const QJsonObject object = document.object();
    const auto plain = object.contains(QLatin1String("fields"))
        ? samplebackend::plainFields(object.value(QLatin1String("fields")).toObject())
        : samplebackend::plainFields(object);
    if (!plain)
        return 0;
    const auto again = samplebackend::plainFields(samplebackend::typedFields(*plain));
    fuzz::require(again && *again == *plain, "typed fields written from plain values read back the same");
    return 0;
}
