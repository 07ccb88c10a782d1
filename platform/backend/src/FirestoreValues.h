#pragma once

#include "base/Result.h"

#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

namespace backend::detail {

// The typed value of the database's REST protocol for `value` ({"stringValue": ...},
// {"integerValue": "42"}, {"mapValue": {"fields": ...}}, ...), or an error for a value it cannot
// hold: also a list directly inside a list, and an empty or reserved ("__name__") field name.
base::Result<QJsonObject> firestoreValue(const QVariant& value);

// The "fields" object of a document or map.
base::Result<QJsonObject> firestoreFields(const QVariantMap& data);

} // namespace backend::detail
