/*
 * Checks JSON cheaply before parsing it. A byte scan tracks how deep arrays and objects nest, and
 * readJson refuses input that is too large or too deep before QJsonDocument builds anything.
 */
#include "JsonReading.h"

namespace map::detail {

namespace {

bool nestsWithin(const QByteArray& bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        // Brackets inside strings are not counted. A backslash hides the next character, so an
        // escaped quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[[" fails at its third bracket, before the rest is scanned.
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

base::Result<QJsonDocument> readJson(const QByteArray& bytes, qint64 maxBytes, int maxDepth, ErrorCode tooLarge,
                                     ErrorCode unreadable)
{
    // The size test comes first, so the scan never runs over input that is already too long.
    if (bytes.size() > maxBytes || !nestsWithin(bytes, maxDepth))
        return base::failure(makeError(tooLarge));
    QJsonParseError error;
    auto document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return base::failure(makeError(unreadable));
    return document;
}

} // namespace map::detail
