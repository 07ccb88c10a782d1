/*
 * Writes and reads the EXIF GPS position and original capture time with Exiv2. Positions are
 * stored as degree/minute/second rationals plus a hemisphere reference letter, and read back by
 * summing the three parts. Times are stored as local text plus a separate UTC offset tag, and
 * recombined on reading. Every Exiv2 exception is caught: writing then reports false, and reading
 * returns whatever it had gathered.
 */
#include "Exif.h"

#include <QFile>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

namespace photos::detail {

namespace {

void quietLibrary()
{
    static std::once_flag once;
    // Mutes Exiv2's own logging once per process; call_once makes concurrent first callers wait
    // for it.
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// Degrees as "d/1 m/1 s/10000" (seconds to a ten-thousandth, about 3 mm on the ground).
std::string degreesRational(double degrees)
{
    constexpr long long perSecond = 10000;
    // Works in whole ten-thousandths of an arc second so rounding happens once. For example, 37.5
    // degrees gives a total of 1350000000, which is 37 degrees, 30 minutes and 0 seconds, written
    // as "37/1 30/1 0/10000". The sign is dropped; the reference letter carries it.
    const long long total = std::llround(std::fabs(degrees) * 3600 * perSecond);
    const long long whole = total / (3600 * perSecond);
    const long long minutes = (total % (3600 * perSecond)) / (60 * perSecond);
    const long long seconds = total % (60 * perSecond);
    return std::to_string(whole) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(seconds) + "/" + std::to_string(perSecond);
}

void setValue(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const std::string& text)
{
    // The value type parses the text (for example "2 3 0 0" as four bytes), and the result
    // replaces whatever the key held.
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    value->read(text);
    exif[key].setValue(value.get());
}

std::optional<double> degrees(const Exiv2::ExifData& exif, const char* key, const char* refKey, const char* negativeRef)
{
    const auto value = exif.findKey(Exiv2::ExifKey(key));
    const auto ref = exif.findKey(Exiv2::ExifKey(refKey));
    // Needs exactly three rationals and a reference tag; otherwise the coordinate counts as
    // absent.
    if (value == exif.end() || value->count() != 3 || ref == exif.end())
        return std::nullopt;
    double result = 0;
    double unit = 1;
    for (long i = 0; i < 3; ++i) {
        const Exiv2::Rational r = value->toRational(i);
        // A zero denominator makes the whole coordinate absent rather than infinite.
        if (r.second == 0)
            return std::nullopt;
        // Adds degrees, minutes/60 and seconds/3600: "37/1 30/1 0/10000" gives 37.5, negated when
        // the reference equals negativeRef.
        result += double(r.first) / double(r.second) / unit;
        unit *= 60;
    }
    return ref->toString() == negativeRef ? -result : result;
}

} // namespace

bool writeMetadata(const QString& path, const AssetMetadata& metadata)
{
    quietLibrary();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return false;
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        if (metadata.location) {
            const GeoLocation& l = *metadata.location;
            // Out-of-range or non-finite coordinates fail before writeMetadata is called, so the
            // file is left unchanged.
            if (!std::isfinite(l.latitude) || !std::isfinite(l.longitude) || std::fabs(l.latitude) > 90 || std::fabs(l.longitude) > 180)
                return false;
            setValue(exif, "Exif.GPSInfo.GPSVersionID", Exiv2::unsignedByte, "2 3 0 0");
            setValue(exif, "Exif.GPSInfo.GPSLatitudeRef", Exiv2::asciiString, l.latitude < 0 ? "S" : "N");
            setValue(exif, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, degreesRational(l.latitude));
            setValue(exif, "Exif.GPSInfo.GPSLongitudeRef", Exiv2::asciiString, l.longitude < 0 ? "W" : "E");
            setValue(exif, "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, degreesRational(l.longitude));
        }
        // An absent or invalid date is skipped rather than failing the write.
        if (metadata.creationDate && metadata.creationDate->isValid()) {
            const QDateTime& date = *metadata.creationDate;
            // Years outside 1..9999 cannot be written as four-digit EXIF text.
            if (date.date().year() < 1 || date.date().year() > 9999)
                return false;
            // The offset is in seconds east of UTC: 19800 gives "+05:30" and -3600 gives "-01:00".
            const int offset = date.offsetFromUtc();
            const QString offsetText = QStringLiteral("%1%2:%3")
                                           .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                           .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                                           .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
            setValue(exif, "Exif.Photo.DateTimeOriginal", Exiv2::asciiString,
                     date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString());
            setValue(exif, "Exif.Photo.OffsetTimeOriginal", Exiv2::asciiString, offsetText.toStdString());
        }
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

AssetMetadata readMetadata(const QString& path)
{
    quietLibrary();
    AssetMetadata metadata;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return metadata;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto latitude = degrees(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "S");
        const auto longitude = degrees(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", "W");
        if (latitude && longitude)
            metadata.location = GeoLocation{*latitude, *longitude};
        const auto original = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (original != exif.end()) {
            // Parsed without a zone; the offset tag, when present and well formed, replaces it
            // below.
            QDateTime date = QDateTime::fromString(QString::fromStdString(original->toString()), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            const auto offset = exif.findKey(Exiv2::ExifKey("Exif.Photo.OffsetTimeOriginal"));
            if (date.isValid() && offset != exif.end()) {
                const QString text = QString::fromStdString(offset->toString());
                const QTime hm = QTime::fromString(text.mid(1), QStringLiteral("HH:mm"));
                // The offset applies only when it has a sign and a valid HH:mm part; otherwise the
                // date keeps the zone it was parsed with.
                if (hm.isValid() && (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))) {
                    // "+05:30" gives 19800 seconds and "-01:00" gives -3600.
                    const int seconds = (hm.hour() * 3600 + hm.minute() * 60) * (text.startsWith(QLatin1Char('-')) ? -1 : 1);
                    date = QDateTime(date.date(), date.time(), QTimeZone(seconds));
                }
            }
            if (date.isValid())
                metadata.creationDate = date;
        }
    } catch (...) {
    }
    return metadata;
}

} // namespace photos::detail
