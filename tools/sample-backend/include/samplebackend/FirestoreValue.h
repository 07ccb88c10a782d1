#pragma once

#include "base/Result.h"

#include <QJsonObject>
#include <QJsonValue>

namespace samplebackend {

// The typed values of the document database's REST protocol ({"stringValue": "x"},
// {"integerValue": "42"}, {"doubleValue": 1.5}, {"booleanValue": true}, {"nullValue": null},
// {"mapValue": {"fields": {...}}}, {"arrayValue": {"values": [...]}}) and plain JSON.

// A typed value as plain JSON; an error names what is malformed.
base::Result<QJsonValue> plainValue(const QJsonValue& typed);
base::Result<QJsonObject> plainFields(const QJsonObject& typedFields);

// Plain JSON as a typed value: whole numbers that JSON holds as integers become integerValue.
QJsonObject typedValue(const QJsonValue& plain);
QJsonObject typedFields(const QJsonObject& plain);

} // namespace samplebackend
