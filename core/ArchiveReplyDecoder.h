#pragma once

#include "core/PhotosResponseData.h"
#include "core/Response.h"

#include <QByteArrayView>

#include <optional>

namespace core {

// Reads the envelope of an archive reply body: "message" when it is a text, "result" when it
// decodes (PhotosResponseData's rules). Nothing when the body is not JSON or its top level is
// not an object.
//
// `decode` reads the bytes directly (simdjson) and falls back to Qt's JSON tree for the few
// bodies where the two parsers could disagree (anything simdjson refuses, and numbers that
// read as zero, which Qt refuses when they underflow); both ways give the same envelope.
// Safe to call from any thread.
class ArchiveReplyDecoder {
public:
    static std::optional<Response<PhotosResponseData>> decode(QByteArrayView body);

    // Through Qt's JSON tree only: the reference the direct read is measured and tested against.
    static std::optional<Response<PhotosResponseData>> decodeJsonTree(QByteArrayView body);
};

} // namespace core
