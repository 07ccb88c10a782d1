#pragma once

#include "ExpressionParser.h"

#include <QJsonObject>

namespace map::detail {

// How a property reads classic functions and text.
struct ClassicOptions {
    ExpressionType type = ExpressionType::Any;
    // Numbers, colours and number arrays blend between stops; other values step.
    bool interpolatable = false;
    // Strings stand for text with "{key}" tokens (text-field, icon-image).
    bool tokens = false;
    std::size_t maxStops = 256;
};

// A function of the classic form as an expression:
//   {"stops": [[zoom, value] ...], "base": b, "type": "exponential" | "interval" | "categorical"}
// on the zoom, and with "property": key also "identity", on a feature property, whose "default"
// stands in when the property is missing or of another type.
ParseResult parseClassicFunction(ExpressionParser& parser, const QJsonObject& function, const ClassicOptions& options);

// Text with "{key}" tokens: the literal text, or the pieces joined with each token replaced by
// the property's value as text (empty when missing).
NodePtr tokenText(const QString& text);

} // namespace map::detail
