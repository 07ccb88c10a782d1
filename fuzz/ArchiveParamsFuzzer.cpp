// The sample backend's archive API given the "params" text of a "photo.getByBounds" call: the
// params parser, then the search and clustering over a small generated archive.

#include "FuzzTarget.h"

#include "samplebackend/ArchiveApi.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const samplebackend::Dataset dataset(2000);
    static const samplebackend::ArchiveApi api(dataset);

    const QJsonObject reply = api.answer(QString::fromLatin1(samplebackend::ArchiveApi::photosByBoundsMethod),
                                         QString::fromUtf8(fuzz::bytes(data, size)));
    const bool isMessage = reply.size() == 1 && reply.value(QLatin1String("message")).isString();
    const QJsonObject result = reply.value(QLatin1String("result")).toObject();
    const bool isResult = reply.size() == 1 && result.value(QLatin1String("clusters")).isArray()
        && result.value(QLatin1String("photos")).isArray();
    fuzz::require(isMessage || isResult, "the reply is a message or a result with clusters and photos");
    return 0;
}
