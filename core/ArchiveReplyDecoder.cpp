#include "core/ArchiveReplyDecoder.h"

#include "core/JsonReading.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <array>
#include <string_view>

namespace core {
namespace {

namespace dom = simdjson::dom;
using dom::element_type;

// The array or object of an element whose type the caller has checked.
dom::array arrayOf(dom::element element)
{
    dom::array array;
    return element.get(array) == simdjson::SUCCESS ? array : dom::array();
}

dom::object objectOf(dom::element element)
{
    dom::object object;
    return element.get(object) == simdjson::SUCCESS ? object : dom::object();
}

bool isNumber(element_type type)
{
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

// Reads the envelope from a parsed document by the decoding rules, as Qt's JSON tree reads it:
// a key given twice counts with its last value, whole numbers are exact and others doubles.
//
// Every number of the document passes through the reader, read or skipped: a double that reads
// as zero leaves the document to Qt's parser, which refuses a number that underflows to zero
// (1e-400, where simdjson reads 0) and keeps no sign on a zero.
class Reader {
public:
    bool leftToQt() const { return m_leftToQt; }

    Response<PhotosResponseData> envelope(dom::element root)
    {
        static constexpr std::array<std::string_view, 2> keys{"message", "result"};
        const auto values = lastValues(objectOf(root), keys);
        Response<PhotosResponseData> response;
        if (const auto message = text(values[0]))
            response.errorMessage = qtText(*message);
        response.result = data(values[1]);
        return response;
    }

private:
    using Value = std::optional<dom::element>;

    static QString qtText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

    void noteNumber(double number)
    {
        if (number == 0.0)
            m_leftToQt = true;
    }

    // A value that is not read: only its numbers are looked at.
    void skip(dom::element value)
    {
        switch (value.type()) {
        case element_type::ARRAY:
            for (dom::element child : arrayOf(value))
                skip(child);
            break;
        case element_type::OBJECT: {
            const dom::object object = objectOf(value);
            for (auto field = object.begin(); field != object.end(); ++field)
                skip(field.value());
            break;
        }
        case element_type::DOUBLE:
            noteNumber(value.get_double().value_unsafe());
            break;
        default:
            break;
        }
    }

    // The last value of each of `keys` (none empty) in an object; the other values are skipped.
    template <std::size_t N>
    std::array<Value, N> lastValues(dom::object object, const std::array<std::string_view, N>& keys)
    {
        std::array<Value, N> values;
        for (dom::key_value_pair field : object) {
            std::size_t i = 0;
            while (i < N && !(field.key.size() == keys[i].size() && field.key[0] == keys[i][0] && field.key == keys[i]))
                ++i;
            if (i == N) {
                skip(field.value);
                continue;
            }
            if (values[i])
                skip(*values[i]);
            values[i] = field.value;
        }
        return values;
    }

    std::optional<qint64> wholeNumber(const Value& value)
    {
        if (!value)
            return std::nullopt;
        switch (value->type()) {
        case element_type::INT64:
            return value->get_int64().value_unsafe();
        case element_type::UINT64:
            return std::nullopt;  // 2^63 and above
        case element_type::DOUBLE: {
            const double number = value->get_double().value_unsafe();
            noteNumber(number);
            return json::wholeNumber(number);
        }
        default:
            skip(*value);
            return std::nullopt;
        }
    }

    double number(dom::element element)
    {
        switch (element.type()) {
        case element_type::INT64:
            return double(element.get_int64().value_unsafe());
        case element_type::UINT64:
            return double(element.get_uint64().value_unsafe());
        default: {
            const double number = element.get_double().value_unsafe();
            noteNumber(number);
            return number;
        }
        }
    }

    std::optional<GeoNumbers> numbers(const Value& value)
    {
        if (!value)
            return std::nullopt;
        if (!value->is_array()) {
            skip(*value);
            return std::nullopt;
        }
        GeoNumbers result;
        bool allNumbers = true;
        for (dom::element element : arrayOf(*value)) {
            if (allNumbers && isNumber(element.type())) {
                result.append(number(element));
            } else {
                allNumbers = false;
                skip(element);
            }
        }
        if (!allNumbers)
            return std::nullopt;
        return result;
    }

    std::optional<std::string_view> text(const Value& value)
    {
        if (!value)
            return std::nullopt;
        if (!value->is_string()) {
            skip(*value);
            return std::nullopt;
        }
        return value->get_string().value_unsafe();
    }

    std::optional<PhotosResponseData::Cluster> cluster(dom::element value)
    {
        if (!value.is_object()) {
            skip(value);
            return std::nullopt;
        }
        static constexpr std::array<std::string_view, 2> keys{"geo", "c"};
        const auto values = lastValues(objectOf(value), keys);
        const auto geo = numbers(values[0]);
        const auto count = wholeNumber(values[1]);
        if (!geo || !count)
            return std::nullopt;
        return PhotosResponseData::Cluster{*geo, *count};
    }

    std::optional<PhotosResponseData::Photo> photo(dom::element value)
    {
        if (!value.is_object()) {
            skip(value);
            return std::nullopt;
        }
        enum { cid, file, year, year2, title, dir, geo };
        static constexpr std::array<std::string_view, 7> keys{"cid", "file", "year", "year2", "title", "dir", "geo"};
        const auto values = lastValues(objectOf(value), keys);
        // Every member is read before the photo is judged, so that all its numbers are seen.
        const auto id = wholeNumber(values[cid]);
        const auto from = json::intValue(wholeNumber(values[year]));
        const auto to = json::intValue(wholeNumber(values[year2]));
        const auto fileText = text(values[file]);
        const auto titleText = text(values[title]);
        const auto direction = text(values[dir]);
        const auto position = numbers(values[geo]);
        if (!id || !from || !to || !fileText || !titleText)
            return std::nullopt;

        PhotosResponseData::Photo photo;
        photo.cid = *id;
        photo.file = qtText(*fileText);
        photo.year = *from;
        photo.year2 = *to;
        photo.title = qtText(*titleText);
        if (direction)
            photo.dir = shotDirectionFromText(*direction).value_or(ShotDirection::unknown);
        if (position)
            photo.geo = *position;
        return photo;
    }

    // Every element of an array; empty when the value is not an array or any element fails
    // (the elements after a failed one are skipped).
    template <class Element>
    QList<Element> all(const Value& value, std::optional<Element> (Reader::*read)(dom::element))
    {
        if (!value)
            return {};
        if (!value->is_array()) {
            skip(*value);
            return {};
        }
        const dom::array array = arrayOf(*value);
        QList<Element> result;
        result.reserve(qsizetype(array.size()));
        bool failed = false;
        for (dom::element element : array) {
            if (failed) {
                skip(element);
            } else if (auto decoded = (this->*read)(element)) {
                result.append(std::move(*decoded));
            } else {
                failed = true;
            }
        }
        if (failed)
            return {};
        return result;
    }

    std::optional<PhotosResponseData> data(const Value& value)
    {
        if (!value)
            return std::nullopt;
        if (!value->is_object()) {
            skip(*value);
            return std::nullopt;
        }
        static constexpr std::array<std::string_view, 2> keys{"clusters", "photos"};
        const auto values = lastValues(objectOf(*value), keys);
        PhotosResponseData data;
        data.clusters = all<PhotosResponseData::Cluster>(values[0], &Reader::cluster);
        data.photos = all<PhotosResponseData::Photo>(values[1], &Reader::photo);
        return data;
    }

    bool m_leftToQt = false;
};

enum class Outcome { read, notAnObject, leftToQt };

// Each thread keeps its parser, and with it the parser's buffers, for the next reply; buffers
// grown past this by an unusually large reply are let go.
constexpr std::size_t kKeptParserCapacity = std::size_t(4) << 20;

Outcome read(dom::parser& parser, QByteArrayView body, Response<PhotosResponseData>& response)
{
    dom::element root;
    // The parser reads a little past the end of what it parses, so it works on a padded copy.
    if (parser.parse(body.data(), std::size_t(body.size()), true).get(root) != simdjson::SUCCESS)
        return Outcome::leftToQt;
    // Qt's parser refuses the document or finds no object at its top: not an object either way.
    if (!root.is_object())
        return Outcome::notAnObject;
    Reader reader;
    response = reader.envelope(root);
    return reader.leftToQt() ? Outcome::leftToQt : Outcome::read;
}

Outcome readDirectly(QByteArrayView body, Response<PhotosResponseData>& response)
{
    thread_local dom::parser parser;
    const Outcome outcome = read(parser, body, response);
    if (parser.capacity() > kKeptParserCapacity)
        parser = dom::parser();
    return outcome;
}

} // namespace

std::optional<Response<PhotosResponseData>> ArchiveReplyDecoder::decode(QByteArrayView body)
{
    Response<PhotosResponseData> response;
    switch (readDirectly(body, response)) {
    case Outcome::read:
        return response;
    case Outcome::notAnObject:
        return std::nullopt;
    case Outcome::leftToQt:
        break;
    }
    return decodeJsonTree(body);
}

std::optional<Response<PhotosResponseData>> ArchiveReplyDecoder::decodeJsonTree(QByteArrayView body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Response<PhotosResponseData> response;
    const QJsonValue message = object.value(QLatin1String("message"));
    if (message.isString())
        response.errorMessage = message.toString();
    response.result = PhotosResponseData::decode(object.value(QLatin1String("result")));
    return response;
}

} // namespace core
