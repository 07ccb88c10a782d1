/*
 * Registers three routes for a vector basemap: a style document read from the embedded resources
 * with each "{base}" replaced by the server's base URL, a TileJSON description that points tile
 * requests back at this server, and the tiles themselves from one shared VectorTileSet. A tile is
 * gzip-compressed when the client's Accept-Encoding allows it, and a tile the set lacks gets a
 * plain-text 404.
 */
#include "samplebackend/VectorMapRoutes.h"

#include "samplebackend/VectorTileSet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

#include <memory>

// The style sits in the library's resources; a static library registers them by hand.
static void initSampleBackendResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this function at file scope.
    Q_INIT_RESOURCE(sample_backend);
}

namespace samplebackend {

namespace {

const QString kAttribution = QStringLiteral("<a href=\"https://www.naturalearthdata.com\">Made with Natural Earth</a>");

QByteArray gzip(const QByteArray& bytes)
{
    z_stream stream{};
    // 16 + MAX_WBITS asks zlib for a gzip header and trailer rather than a bare zlib stream.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives an upper bound on the output, so a single deflate call with Z_FINISH can
    // finish the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Returns empty bytes when compression did not finish.
    out.resize(done ? qsizetype(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

bool acceptsGzip(const httplib::Request& request)
{
    const QString accepted = QString::fromStdString(request.get_header_value("Accept-Encoding"));
    for (const QString& item : accepted.split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char(';'));
        // Example: "deflate, gzip" and "gzip;q=0.5" accept gzip, "gzip; q = 0" does not, because
        // the spaces are removed before comparing with "q=0".
        if (parts.first().trimmed() == QLatin1String("gzip")
            && !(parts.size() > 1 && parts.at(1).simplified().remove(QLatin1Char(' ')) == QLatin1String("q=0")))
            return true;
    }
    return false;
}

QByteArray styleDocument(const std::string& base)
{
    initSampleBackendResources();
    QFile file(QStringLiteral(":/samplebackend/vector-style.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An unreadable resource gives empty bytes; otherwise each "{base}" becomes the base URL.
    return file.readAll().replace("{base}", QByteArray::fromStdString(base));
}

QByteArray tileJson(const std::string& base)
{
    QJsonArray layers;
    // Every layer spans the whole tile set's zoom range.
    for (const char* id : {"land", "coastline", "borders", "places"})
        layers.append(QJsonObject{{"id", id}, {"minzoom", VectorTileSet::kMinZoom}, {"maxzoom", VectorTileSet::kMaxZoom}});
    const QJsonObject document{
        {"tilejson", "3.0.0"},
        {"name", "Sample basemap"},
        {"description", "Land, coastlines and borders of Natural Earth 1:50m, and the places of the sample gazetteer."},
        {"version", "1.0.0"},
        {"scheme", "xyz"},
        {"tiles", QJsonArray{QString::fromStdString(base) + "/map/vector/tiles/{z}/{x}/{y}.pbf"}},
        {"minzoom", VectorTileSet::kMinZoom},
        {"maxzoom", VectorTileSet::kMaxZoom},
        {"bounds", QJsonArray{-180, -85.051129, 180, 85.051129}},
        {"center", QJsonArray{30.3141, 59.9386, 10}},
        {"attribution", kAttribution},
        {"vector_layers", layers},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

void replyBytes(httplib::Response& response, const QByteArray& bytes, const char* contentType)
{
    response.set_content(bytes.constData(), std::size_t(bytes.size()), contentType);
}

} // namespace

void registerVectorMapRoutes(Server& server)
{
    // One read-only tile set, shared by every copy of the tile handler through the pointer.
    auto tiles = std::make_shared<const VectorTileSet>();
    // The server is captured by reference and must outlive its routes; baseUrl is read per
    // request, so it reports the port bound at that moment.
    server.get("/map/vector/style.json", [&server](const httplib::Request&, httplib::Response& response) {
        replyBytes(response, styleDocument(server.baseUrl()), "application/json");
    });
    server.get("/map/vector/tiles.json", [&server](const httplib::Request&, httplib::Response& response) {
        replyBytes(response, tileJson(server.baseUrl()), "application/json");
    });
    // The pattern allows at most two digits for the zoom and seven for x and y, so stoi cannot
    // overflow.
    server.get(R"(/map/vector/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.pbf)",
               [tiles](const httplib::Request& request, httplib::Response& response) {
                   // Matches 1 to 3 are z, x and y in the order of the path.
                   const auto tile = tiles->tile(std::stoi(request.matches[1]), std::stoi(request.matches[2]),
                                                 std::stoi(request.matches[3]));
                   if (!tile) {
                       response.status = 404;
                       response.set_content("404 Not Found: no such tile\n", "text/plain; charset=utf-8");
                       return;
                   }
                   // Set on both encodings so caches keep the compressed and plain replies apart.
                   response.set_header("Vary", "Accept-Encoding");
                   if (acceptsGzip(request)) {
                       response.set_header("Content-Encoding", "gzip");
                       replyBytes(response, gzip(*tile), "application/vnd.mapbox-vector-tile");
                       return;
                   }
                   replyBytes(response, *tile, "application/vnd.mapbox-vector-tile");
               });
}

} // namespace samplebackend
