/*
 * Asks the geocoding service for the address at a coordinate. An invalid coordinate fails on a
 * later event-loop turn without sending. Otherwise latitude and longitude go as one latlng query
 * item, and the API key as another. readGeocoding reads the reply, only status 200 counts as an
 * answer, and the key is stripped from any error text.
 */
#include "places/ReverseGeocoder.h"

#include "DeferredFailure.h"
#include "ReplyDelivery.h"
#include "ServiceAddress.h"
#include "dispatch/ThreadChecks.h"
#include "places/Errors.h"
#include "places/ReplyReading.h"

#include <QLocale>

namespace places {

namespace {

QString degrees(double value)
{
    // Uses the shortest text that reads back as the same double, so 48.8566 is sent as "48.8566"
    // with no padding digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

ReverseGeocoder::ReverseGeocoder(ServiceConfiguration configuration)
    : m_configuration(std::move(configuration)), m_session(m_configuration.session)
{
}

std::shared_ptr<http::RequestHandle> ReverseGeocoder::reverseGeocode(const Coordinate& coordinate,
                                                                     base::Completion<std::optional<GeocodedAddress>> completion)
{
    YM_ASSERT_MAIN_THREAD();
    if (!coordinate.isValid())
        return detail::failLater(Errors::make(Errors::invalidRequest), std::move(completion));
    http::QueryItems query{{QStringLiteral("latlng"), degrees(coordinate.latitude) + u',' + degrees(coordinate.longitude)}};
    if (!m_configuration.apiKey.isEmpty())
        query.append({QStringLiteral("key"), m_configuration.apiKey});
    const QUrl url = detail::serviceUrl(m_configuration.baseAddress, QStringLiteral("/maps/api/geocode/json"));
    // The key is captured so deliver can strip it from errors, since here it travels in the URL.
    const QString key = m_configuration.apiKey;
    // The protocol answers 200 in every case it describes; any other status is no answer of it.
    return m_session.get(url, query, [completion = std::move(completion), key](base::Result<http::Response> reply) {
        detail::deliver(std::move(reply), key, 200, 200, &readGeocoding, completion);
    });
}

} // namespace places
