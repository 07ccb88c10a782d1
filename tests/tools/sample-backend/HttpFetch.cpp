/*
 * Helpers for the process tests. httpGet makes one blocking cpp-httplib GET against the loopback
 * address and copies the status, the two content headers and the raw body into an HttpReply; when
 * no reply arrives it fills in the transport error text instead. archivePath and paramsText build
 * the /api2 request that the client sends for a box.
 */
#include "HttpFetch.h"

#include <httplib.h>

#include <QLocale>
#include <QUrl>

HttpReply httpGet(int port, const std::string& pathAndQuery, const std::vector<std::pair<std::string, std::string>>& headers)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(std::chrono::seconds(10));
    client.set_read_timeout(std::chrono::seconds(30));
    // Bodies as they were sent, also compressed ones.
    client.set_decompress(false);
    HttpReply reply;
    // httplib::Headers is a multimap, so repeated header names are all sent.
    const auto result = client.Get(pathAndQuery, httplib::Headers(headers.begin(), headers.end()));
    // No HTTP reply: ok stays false and status stays 0.
    if (!result) {
        reply.error = QString::fromStdString(httplib::to_string(result.error()));
        return reply;
    }
    reply.ok = true;
    reply.status = result->status;
    reply.contentType = result->get_header_value("Content-Type");
    reply.contentEncoding = result->get_header_value("Content-Encoding");
    reply.body = QByteArray::fromStdString(result->body);
    return reply;
}

std::string archivePath(const QString& params, const QString& method)
{
    // Both values are percent-encoded, so the braces, quotes, spaces and '&' in params cannot
    // break the query.
    return "/api2?method=" + QUrl::toPercentEncoding(method).toStdString() + "&params="
           + QUrl::toPercentEncoding(params).toStdString();
}

QString paramsText(int zoom, double minLng, double minLat, double maxLng, double maxLat, int year, int year2)
{
    // The shortest round-trip form, for example 30.2 or 5e-05, matches how the client formats
    // numbers.
    auto number = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    auto pair = [&](double lng, double lat) { return "[" + number(lng) + ", " + number(lat) + "]"; };
    const QString ring = pair(maxLng, maxLat) + ", " + pair(minLng, maxLat) + ", " + pair(minLng, minLat) + ", "
                         + pair(maxLng, minLat) + ", " + pair(maxLng, maxLat);
    // localWork follows the zoom: true from 17 on.
    return "{\"z\":" + QString::number(zoom) + ",\"localWork\":" + (zoom >= 17 ? "true" : "false")
           + ", \"geometry\":{\"type\":\"Polygon\", \"coordinates\":[[" + ring + "]]},\"year\":" + QString::number(year)
           + ",\"year2\":" + QString::number(year2) + "}";
}
