#include "map/RasterTileSource.h"

#include "PostTarget.h"
#include "TileGrid.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace map {

namespace {

QImage decodeTile(const QByteArray& data, int maxPixels)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxPixels || size.height() > maxPixels)
        return {};
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

struct RasterTileSource::State {
    explicit State(qint64 cacheBytes) : cache(cacheBytes) {}

    TileCache cache;
    std::unordered_map<TileId, QPointer<QNetworkReply>> pending;
    std::unordered_map<TileId, std::chrono::steady_clock::time_point> failed;
    std::function<void()> tileReady;
    int requests = 0;
};

RasterTileSource::RasterTileSource(QNetworkAccessManager& network, const StyleSource& source)
    : RasterTileSource(network, source, Options())
{
}

RasterTileSource::RasterTileSource(QNetworkAccessManager& network, const StyleSource& source, Options options)
    : m_source(source), m_options(std::move(options)), m_network(network),
      m_state(std::make_shared<State>(m_options.cacheBytes)), m_context(std::make_unique<QObject>()),
      m_target(std::make_shared<detail::PostTarget>(m_context.get()))
{
}

RasterTileSource::~RasterTileSource()
{
    m_target->detach();
    m_state->tileReady = nullptr;
    for (auto& [tile, reply] : std::exchange(m_state->pending, {})) {
        if (reply)
            reply->abort();
    }
}

void RasterTileSource::setTileReadyHandler(std::function<void()> handler)
{
    m_state->tileReady = std::move(handler);
}

int RasterTileSource::tileLevel(double zoom) const
{
    const int level = detail::tileLevel(zoom, std::clamp(m_source.tileSize, 64, 1024));
    const int low = int(std::ceil(std::clamp(m_source.minZoom, 0.0, 22.0)));
    const int high = int(std::floor(std::clamp(m_source.maxZoom, double(low), 22.0)));
    return std::clamp(level, low, high);
}

bool RasterTileSource::compose(QPainter& painter, const Transform& transform, qreal opacity)
{
    const auto tiles = detail::visibleTiles(transform, tileLevel(transform.zoom()));
    std::vector<TileId> wanted;
    wanted.reserve(tiles.size());
    for (const auto& tile : tiles)
        wanted.push_back(detail::wrapped(tile));
    keepOnly(wanted);
    return detail::composeTiles(
        painter, transform, tiles, [this](const TileId& id) { return m_state->cache.find(id); },
        [this](const TileId& id) { request(id); }, opacity);
}

void RasterTileSource::keepOnly(const std::vector<TileId>& wanted)
{
    const std::unordered_set<TileId> keep(wanted.begin(), wanted.end());
    for (auto it = m_state->pending.begin(); it != m_state->pending.end();) {
        if (keep.contains(it->first)) {
            ++it;
            continue;
        }
        const QPointer<QNetworkReply> reply = it->second;
        it = m_state->pending.erase(it);
        if (reply)
            reply->abort();
    }
}

void RasterTileSource::request(const TileId& tile)
{
    if (m_source.tiles.isEmpty() || m_state->pending.contains(tile))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (const auto failed = m_state->failed.find(tile); failed != m_state->failed.end()) {
        if (now - failed->second < m_options.retryAfter)
            return;
        m_state->failed.erase(failed);
    }
    // Several templates spread the tiles over their hosts.
    const QString& pattern = m_source.tiles.at(int(std::hash<TileId>()(tile) % m_source.tiles.size()));
    QString address = pattern;
    address.replace(QLatin1String("{z}"), QString::number(tile.z))
        .replace(QLatin1String("{x}"), QString::number(tile.x))
        .replace(QLatin1String("{y}"), QString::number(tile.y));
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        m_state->failed[tile] = now;
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_options.userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_network.get(request);
    m_state->pending[tile] = reply;
    ++m_state->requests;

    std::weak_ptr<State> weak = m_state;
    std::shared_ptr<detail::PostTarget> target = m_target;
    const qint64 maxBytes = m_options.maxTileBytes;
    const int maxPixels = m_options.maxTilePixels;
    auto data = std::make_shared<QByteArray>();
    auto failed = [weak, tile] {
        if (auto state = weak.lock()) {
            state->pending.erase(tile);
            state->failed[tile] = std::chrono::steady_clock::now();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, data, maxBytes] {
        *data += reply->read(maxBytes + 1 - data->size());
        if (data->size() > maxBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, target, reply, data, maxBytes, maxPixels, tile, failed] {
        reply->deleteLater();
        auto state = weak.lock();
        if (!state)
            return;
        const auto pending = state->pending.find(tile);
        if (pending == state->pending.end() || pending->second != reply)
            return; // cancelled
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isOpen() && data->size() <= maxBytes)
            *data += reply->read(maxBytes + 1 - data->size());
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || data->size() > maxBytes)
            return failed();
        QThreadPool::globalInstance()->start([weak, target, data, maxPixels, tile, failed] {
            const QImage image = decodeTile(*data, maxPixels);
            target->post([weak, image, tile, failed] {
                auto alive = weak.lock();
                if (!alive)
                    return;
                if (image.isNull())
                    return failed();
                alive->pending.erase(tile);
                alive->cache.insert(tile, image);
                if (alive->tileReady)
                    alive->tileReady();
            });
        });
    });
    QTimer::singleShot(m_options.timeout, reply, [reply] { reply->abort(); });
}

int RasterTileSource::pendingCount() const
{
    return int(m_state->pending.size());
}

int RasterTileSource::requestCount() const
{
    return m_state->requests;
}

TileCache& RasterTileSource::cache()
{
    return m_state->cache;
}

} // namespace map
