/*
 * Converts between the typed value format, where each value is an object whose single key names
 * its type, and plain JSON. plainFields and plainValue decode recursively and fail on the first
 * bad value, with each map level adding its field name to the message. typedFields and typedValue
 * encode back. Encoding sends whole numbers to integerValue, so decoding doubleValue 2.0 and
 * encoding it again gives integerValue "2".
 */
#include "samplebackend/FirestoreValue.h"

#include <QJsonArray>

#include <cmath>

namespace samplebackend {

namespace {

base::Error malformed(const QString& text)
{
    return base::Error("samplebackend.firestore", 3, text);
}

// A JSON number without a fraction, small enough to be exact.
bool isWholeInteger(const QJsonValue& value)
{
    const double number = value.toDouble();
    // 9.0e15 stays below 2^53, up to which every integer is exact in a double; 42.0 qualifies,
    // while 1.5 and 1e16 do not.
    return std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15;
}

} // namespace

base::Result<QJsonObject> plainFields(const QJsonObject& typedFields)
{
    QJsonObject plain;
    for (auto it = typedFields.constBegin(); it != typedFields.constEnd(); ++it) {
        auto value = plainValue(it.value());
        if (!value)
            return base::failure(malformed(QString("field \"%1\": %2").arg(it.key(), value.error().localizedDescription())));
        plain.insert(it.key(), *value);
    }
    return plain;
}

base::Result<QJsonValue> plainValue(const QJsonValue& typed)
{
    const QJsonObject object = typed.toObject();
    // Rejects non-objects and objects with zero or several keys, such as one holding both
    // stringValue and booleanValue.
    if (!typed.isObject() || object.size() != 1)
        return base::failure(malformed("a value must be an object with exactly one typed key"));
    const QString type = object.constBegin().key();
    const QJsonValue value = object.constBegin().value();
    if (type == "stringValue" && value.isString())
        return value;
    if (type == "booleanValue" && value.isBool())
        return value;
    if (type == "nullValue" && value.isNull())
        return QJsonValue(QJsonValue::Null);
    if (type == "doubleValue" && value.isDouble())
        return value;
    // Integers travel as decimal text such as "42"; a JSON number under this key falls through to
    // the final failure.
    if (type == "integerValue" && value.isString()) {
        bool ok = false;
        // toLongLong fails on non-digit text and on values outside the 64-bit range.
        const qint64 number = value.toString().toLongLong(&ok);
        if (!ok)
            return base::failure(malformed("integerValue must be a decimal text of a 64-bit integer"));
        return QJsonValue(number);
    }
    if (type == "mapValue" && value.isObject()) {
        const QJsonValue fields = value.toObject().value("fields");
        // A map with no fields key decodes to an empty object.
        if (fields.isUndefined())
            return QJsonValue(QJsonObject{});
        if (!fields.isObject())
            return base::failure(malformed("mapValue.fields must be an object"));
        auto plain = plainFields(fields.toObject());
        if (!plain)
            return base::failure(plain.error());
        return QJsonValue(*plain);
    }
    if (type == "arrayValue" && value.isObject()) {
        const QJsonValue values = value.toObject().value("values");
        // An array with no values key decodes to an empty array.
        if (values.isUndefined())
            return QJsonValue(QJsonArray{});
        if (!values.isArray())
            return base::failure(malformed("arrayValue.values must be an array"));
        QJsonArray plain;
        for (const QJsonValue& element : values.toArray()) {
            auto decoded = plainValue(element);
            if (!decoded)
                return base::failure(decoded.error());
            plain.append(*decoded);
        }
        return QJsonValue(plain);
    }
    return base::failure(malformed(QString("unsupported or malformed value of type \"%1\"").arg(type)));
}

QJsonObject typedValue(const QJsonValue& plain)
{
    switch (plain.type()) {
    case QJsonValue::String:
        return {{"stringValue", plain}};
    case QJsonValue::Bool:
        return {{"booleanValue", plain}};
    case QJsonValue::Double:
        if (isWholeInteger(plain))
            return {{"integerValue", QString::number(plain.toInteger())}};
        return {{"doubleValue", plain}};
    case QJsonValue::Object:
        return {{"mapValue", QJsonObject{{"fields", typedFields(plain.toObject())}}}};
    case QJsonValue::Array: {
        QJsonArray values;
        for (const QJsonValue& element : plain.toArray())
            values.append(typedValue(element));
        // An empty array is encoded with no values key, which is the form plainValue accepts as an
        // empty array.
        return {{"arrayValue", values.isEmpty() ? QJsonObject{} : QJsonObject{{"values", values}}}};
    }
    // Null and undefined values both become nullValue.
    default:
        return {{"nullValue", QJsonValue::Null}};
    }
}

QJsonObject typedFields(const QJsonObject& plain)
{
    QJsonObject fields;
    for (auto it = plain.constBegin(); it != plain.constEnd(); ++it)
        fields.insert(it.key(), typedValue(it.value()));
    return fields;
}

} // namespace samplebackend
