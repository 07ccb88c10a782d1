/*
 * Encodes a QVariantMap into the database's typed JSON form, where each value becomes a one-key
 * object such as {"stringValue": ...}. firestoreFields and firestoreValue call each other for maps
 * and lists. The first refused name or value stops the whole encoding with an InvalidArgument
 * error.
 */
#include "FirestoreValues.h"

#include "backend/Errors.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace backend::detail {

namespace {

base::Error unsupported(const QString& description)
{
    return makeError(kFirestoreErrorDomain, ErrorCode::InvalidArgument, description);
}

QJsonObject single(const char* type, const QJsonValue& value)
{
    return QJsonObject{{QLatin1String(type), value}};
}

// The database refuses empty field names and those of the reserved form "__name__".
bool isUsableFieldName(const QString& name)
{
    // For example, "__name__" and "____" are refused, while "__x", "_a_" and names shorter than
    // four characters, such as "__", pass.
    return !name.isEmpty() && !(name.size() >= 4 && name.startsWith(QLatin1String("__")) && name.endsWith(QLatin1String("__")));
}

bool isList(const QVariant& value)
{
    // A QStringList counts as a list too, matching how firestoreValue encodes it.
    const int type = value.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

} // namespace

base::Result<QJsonObject> firestoreFields(const QVariantMap& data)
{
    QJsonObject fields;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!isUsableFieldName(it.key()))
            return base::failure(unsupported(QCoreApplication::translate("backend", "A field name to store is empty or reserved")));
        auto value = firestoreValue(it.value());
        if (!value)
            return base::failure(value.error());
        fields.insert(it.key(), *value);
    }
    return fields;
}

base::Result<QJsonObject> firestoreValue(const QVariant& value)
{
    // An invalid QVariant and a nullptr both become nullValue.
    if (!value.isValid() || value.metaType().id() == QMetaType::Nullptr)
        return single("nullValue", QJsonValue::Null);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return single("stringValue", value.toString());
    case QMetaType::Bool:
        return single("booleanValue", value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: {
        // A float is widened to double; NaN and the infinities are refused.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return base::failure(unsupported(QCoreApplication::translate("backend", "A number to store is not finite")));
        return single("doubleValue", number);
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Signed types widen to 64 bits and are sent as decimal text in integerValue, so none of
        // them can overflow.
        return single("integerValue", QString::number(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // Unsigned values above 2^63 − 1 are refused. For example, 18446744073709551615 fails,
        // while 9223372036854775807 is sent.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return base::failure(unsupported(QCoreApplication::translate("backend", "A number to store is too large")));
        return single("integerValue", QString::number(number));
    }
    case QMetaType::QVariantMap: {
        // A nested map follows the same field-name rules as the top level, and its failure passes
        // up unchanged.
        auto fields = firestoreFields(value.toMap());
        if (!fields)
            return base::failure(fields.error());
        return single("mapValue", QJsonObject{{QLatin1String("fields"), *fields}});
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray values;
        for (const QVariant& element : value.toList()) {
            // Only direct nesting is refused: a list inside a map inside a list is still encoded.
            if (isList(element))
                return base::failure(unsupported(QCoreApplication::translate("backend", "A list to store directly contains another list")));
            auto encoded = firestoreValue(element);
            if (!encoded)
                return base::failure(encoded.error());
            values.append(*encoded);
        }
        // An empty list is sent as {"arrayValue": {}}, with no "values" key.
        return single("arrayValue", values.isEmpty() ? QJsonObject{} : QJsonObject{{QLatin1String("values"), values}});
    }
    default:
        // Any other type, such as a date or a byte array, fails here.
        return base::failure(unsupported(QCoreApplication::translate("backend", "A value of this kind cannot be stored")));
    }
}

} // namespace backend::detail
