#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// A plain blocking GET against 127.0.0.1 for the sample-backend tests.
struct HttpReply {
    bool ok = false;        // a reply arrived
    QString error;          // transport failure, when !ok
    int status = 0;
    std::string contentType;
    std::string contentEncoding;
    QByteArray body;
};

// `headers` are sent along (names and values).
HttpReply httpGet(int port, const std::string& pathAndQuery,
                  const std::vector<std::pair<std::string, std::string>>& headers = {});

// "/api2?method=photo.getByBounds&params=<percent-encoded params>"
std::string archivePath(const QString& params, const QString& method = "photo.getByBounds");

// The params text as the client writes it for a box and zoom.
QString paramsText(int zoom, double minLng, double minLat, double maxLng, double maxLat, int year = 1826, int year2 = 2000);
