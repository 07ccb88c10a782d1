/*
 * Loads the tiles of one map source. If the source names a TileJSON address, that document is
 * fetched and read first, and failed fetches are retried after a pause that doubles each time;
 * otherwise the style's own tile address patterns are used. Each tile is fetched with a size and
 * time limit, decoded on the global thread pool, and handed back through a PostTarget. All
 * bookkeeping lives in a shared State that callbacks reach only through weak pointers, so a
 * callback that runs after the State is gone does nothing. Each request draws a new ticket, and a
 * result counts only while its tile is still pending under that same ticket.
 */
#include "map/TileLoader.h"

#include "BoundedFetch.h"
#include "LogText.h"
#include "PostTarget.h"
#include "TileGrid.h"
#include "map/Errors.h"
#include "map/Mercator.h"
#include "map/TileAddress.h"
#include "map/TileJson.h"

#include <QDebug>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace map {

namespace {

// The finest level a source may name; finer ones have no use on this map.
constexpr double kMaxLevel = 24;
// The longest pause between two tries of a TileJSON document that fails.
constexpr std::chrono::milliseconds kLongestTileJsonPause = std::chrono::hours(1);

// Why a transfer failed, for the log.
QString describe(const detail::BoundedFetch::Failure& failure, ErrorCode tooLarge)
{
    switch (failure.kind) {
    case detail::BoundedFetch::Failure::Kind::UnsupportedAddress:
        return makeError(ErrorCode::UnsupportedAddress).localizedDescription();
    case detail::BoundedFetch::Failure::Kind::TooLarge:
        return makeError(tooLarge).localizedDescription();
    case detail::BoundedFetch::Failure::Kind::Failed:
        break;
    }
    return failure.reason;
}

// Open ranges that must overlap by more than `margin`. For example, 0..0.5 against 0.5..1 with a
// margin of 1e-7 gives 0.5 + 1e-7 < 0.5, which is false, so ranges that only touch do not count.
bool overlaps(double low, double high, double otherLow, double otherHigh, double margin)
{
    return low + margin < otherHigh && otherLow + margin < high;
}

} // namespace

// Everything the fetch, decode and timer callbacks may touch. The loader owns it through a shared
// pointer, and callbacks hold only weak pointers to it.
struct TileLoader::State {
    struct Pending {
        std::unique_ptr<detail::BoundedFetch> fetch; // empty while the body is decoded
        // Drawn from `tickets`. A result is accepted only while the entry for its tile still holds
        // this value.
        quint64 ticket = 0;
    };

    QNetworkAccessManager* network = nullptr;
    StyleSource source;
    // True once tile address patterns are known. `failed` is true while no usable source is known.
    bool ready = false;
    bool failed = false;
    std::function<void()> sourceHandler;
    std::unique_ptr<detail::BoundedFetch> tileJson;
    detail::BoundedFetch::Options tileJsonFetch;
    // Starts at retryAfter and doubles after each failed TileJSON fetch, up to
    // kLongestTileJsonPause.
    std::chrono::milliseconds tileJsonPause{0}; // before the next try after a failure

    std::shared_ptr<const ErasedDecoder> decode;
    std::shared_ptr<detail::PostTarget> target; // decoded tiles come back through it
    std::unordered_map<TileId, Pending> pending;
    // When each tile last failed. request skips these tiles until retryAfter has passed.
    std::unordered_map<TileId, std::chrono::steady_clock::time_point> failures;
    // Only grows, so a tile that is dropped and requested again gets a ticket its stale callbacks
    // cannot match.
    quint64 tickets = 0;
    // Counts every tile fetch started, including retries. It is never decreased.
    int requests = 0;
    bool failureLogged = false;

    // The tile stops being pending and is remembered as failed. std::exchange returns the old
    // flag, so only the first tile failure of this loader is logged.
    void fail(const TileId& tile, const QString& address, const QString& reason)
    {
        pending.erase(tile);
        failures[tile] = std::chrono::steady_clock::now();
        if (std::exchange(failureLogged, true))
            return;
        qWarning().noquote() << "map: tile" << detail::loggableAddress(address) << "not loaded:" << reason
                             << "(later tile failures of its source are not logged)";
    }

    // Whether `tile` still waits for the fetch or decoding that drew `ticket`.
    bool awaits(const TileId& tile, quint64 ticket) const
    {
        const auto it = pending.find(tile);
        return it != pending.end() && it->second.ticket == ticket;
    }
};

// A source with tile patterns and no address is ready at once. One with neither has failed at
// once. One with an address is neither until the TileJSON answer arrives.
TileLoader::TileLoader(QNetworkAccessManager& network, const StyleSource& source, Options options, ErasedDecoder decode)
    : m_network(network), m_options(std::move(options)), m_state(std::make_shared<State>())
{
    m_state->source = source;
    m_state->decode = std::make_shared<const ErasedDecoder>(std::move(decode));
    m_state->target = std::make_shared<detail::PostTarget>(&network);
    m_state->network = &network;
    m_state->tileJsonFetch = {.userAgent = m_options.userAgent,
                              .maxBytes = m_options.maxTileJsonBytes,
                              .timeout = m_options.timeout,
                              .preferCache = true};
    m_state->tileJsonPause = std::chrono::duration_cast<std::chrono::milliseconds>(m_options.retryAfter);
    m_state->ready = source.url.isEmpty() && !source.tiles.isEmpty();
    m_state->failed = source.url.isEmpty() && source.tiles.isEmpty();
    if (!source.url.isEmpty())
        fetchTileJson(m_state);
}

// Detaches the post target, drops the owner's handler and releases every fetch before the State
// itself may go away.
TileLoader::~TileLoader()
{
    m_state->target->detach();
    m_state->sourceHandler = nullptr;
    m_state->tileJson.reset();
    m_state->pending.clear();
}

// On success the source read from the document replaces the current one and the loader becomes
// ready. On failure a retry is scheduled. In both cases the source handler, if set, is called
// afterwards.
void TileLoader::fetchTileJson(const std::shared_ptr<State>& state)
{
    std::weak_ptr<State> weak = state;
    const QString address = state->source.url;
    state->tileJson = std::make_unique<detail::BoundedFetch>(
        *state->network, QUrl(address), state->tileJsonFetch, [weak, address](auto body) {
            auto shared = weak.lock();
            if (!shared)
                return;
            QString failure;
            if (!body) {
                failure = describe(body.error(), ErrorCode::SourceNotLoaded);
            } else if (auto source = readTileJson(*body, QUrl(address), shared->source)) {
                shared->source = std::move(*source);
                shared->ready = true;
                shared->failed = false;
            } else {
                failure = source.error().localizedDescription();
            }
            // An empty pointer marks that no TileJSON fetch is in flight, which the retry timer
            // below checks.
            shared->tileJson.reset();
            if (!failure.isEmpty()) {
                // Only a change from not failed to failed is logged, so repeated retries stay
                // quiet.
                if (!std::exchange(shared->failed, true))
                    qWarning().noquote() << "map: tile source" << detail::loggableAddress(address) << "not loaded:" << failure;
                // Asked for again later (the network may come back), less and less often.
                QTimer::singleShot(shared->tileJsonPause, shared->network, [weak] {
                    // Nothing is fetched if a later answer already made the source ready, or if
                    // another fetch is in flight.
                    if (auto alive = weak.lock(); alive && !alive->ready && !alive->tileJson)
                        fetchTileJson(alive);
                });
                // With retryAfter at 30 s, the pauses run 30 s, 60 s, 120 s, and so on until they
                // stop at one hour.
                shared->tileJsonPause = std::min(shared->tileJsonPause * 2, kLongestTileJsonPause);
            }
            if (shared->sourceHandler)
                shared->sourceHandler();
        });
}

void TileLoader::setSourceHandler(std::function<void()> handler)
{
    m_state->sourceHandler = std::move(handler);
}

const StyleSource& TileLoader::source() const
{
    return m_state->source;
}

bool TileLoader::isReady() const
{
    return m_state->ready;
}

bool TileLoader::hasFailed() const
{
    return m_state->failed;
}

// finer raises the level when a tile is shown smaller than its pixel size. For a 512 px tile shown
// at 256 points, log2(2) = 1, so the level is one step finer. minZoom 2.5 gives low 3, and maxZoom
// 14 gives high 14. Level 2 yields nothing, while level 16 is capped to 14 so coarser data is
// overzoomed.
std::optional<int> TileLoader::tileLevel(double zoom) const
{
    if (!m_state->ready)
        return std::nullopt;
    const StyleSource& source = m_state->source;
    const double finer = std::log2(std::max<qreal>(1, source.tileSize / tilePoints()));
    const int level = detail::tileLevel(zoom + finer, std::clamp(source.tileSize, 64, 1024));
    const int low = int(std::ceil(std::clamp(source.minZoom, 0.0, kMaxLevel)));
    // Clamping to at least `low` keeps high >= low even when maxZoom is below minZoom.
    const int high = int(std::floor(std::clamp(source.maxZoom, double(low), kMaxLevel)));
    if (level < low)
        return std::nullopt;
    return std::min(level, high);
}

// At ratio 2, 256 px tiles take 128 points, unless the patterns already serve tiles dense for that
// ratio or the option is off.
double TileLoader::tilePoints() const
{
    const StyleSource& source = m_state->source;
    const qreal ratio = m_options.devicePixelRatio;
    if (!m_options.followsPixelRatio || ratio <= 1 || servesDenseTiles(source.tiles, ratio))
        return source.tileSize;
    return source.tileSize / ratio;
}

std::vector<TileId> TileLoader::visibleTiles(const Transform& transform) const
{
    const auto level = tileLevel(transform.zoom());
    if (!level)
        return {};
    auto tiles = detail::visibleTiles(transform, *level);
    // Copies of the world beyond the antimeridian are kept when the tile they wrap to is covered.
    std::erase_if(tiles, [this](const TileId& tile) { return !covers(detail::wrapped(tile)); });
    return tiles;
}

// A tile is covered when its level lies in the source's range, its x and y lie within 0..2^z-1,
// and, if bounds are set, its square overlaps the bounds box.
bool TileLoader::covers(const TileId& tile) const
{
    const StyleSource& source = m_state->source;
    const int low = int(std::ceil(std::clamp(source.minZoom, 0.0, kMaxLevel)));
    const int high = int(std::floor(std::clamp(source.maxZoom, double(low), kMaxLevel)));
    if (tile.z < low || tile.z > high)
        return false;
    const int count = 1 << tile.z;
    if (tile.x < 0 || tile.x >= count || tile.y < 0 || tile.y >= count)
        return false;
    if (!source.bounds)
        return true;
    // On the unit square; the box's east edge lies beyond 1 when it crosses the antimeridian.
    const QPointF northWest = mercator::toUnit(source.bounds->northwest());
    const QPointF southEast = mercator::toUnit(source.bounds->southeast());
    // At z = 1 a tile spans 0.5 of the unit square, so the margin is 5e-7.
    const double size = 1.0 / count;
    const double margin = size * 1e-6; // tiles that only touch the box are not in it
    const double west = tile.x * size;
    const double north = tile.y * size;
    return overlaps(north, north + size, northWest.y(), southEast.y(), margin)
        && (overlaps(west, west + size, northWest.x(), southEast.x(), margin)
            || overlaps(west + 1, west + 1 + size, northWest.x(), southEast.x(), margin));
}

// Does nothing for a tile that is already pending, is outside the source, or failed within
// retryAfter. Otherwise a fetch starts and the tile becomes pending.
void TileLoader::request(const TileId& tile)
{
    State& state = *m_state;
    if (!state.ready || state.pending.contains(tile) || !covers(tile))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (const auto failed = state.failures.find(tile); failed != state.failures.end()) {
        if (now - failed->second < m_options.retryAfter)
            return;
        state.failures.erase(failed);
    }
    const QStringList& patterns = state.source.tiles;
    // Hashing picks the same pattern for the same tile every time, and spreads different tiles
    // over all patterns.
    const QString& pattern = patterns.at(int(std::hash<TileId>()(tile) % patterns.size()));
    const QString address = tileAddress(pattern, tile, state.source.scheme, m_options.devicePixelRatio);
    const quint64 ticket = ++state.tickets;
    ++state.requests;
    const detail::BoundedFetch::Options options{.userAgent = m_options.userAgent,
                                                .maxBytes = m_options.maxTileBytes,
                                                .timeout = m_options.timeout,
                                                .preferCache = true};
    std::weak_ptr<State> weak = m_state;
    auto fetch = std::make_unique<detail::BoundedFetch>(m_network, QUrl(address), options, [weak, tile, ticket, address](auto body) {
        auto shared = weak.lock();
        if (!shared || !shared->awaits(tile, ticket))
            return;
        // The entry stays with an empty fetch while decoding runs, so the tile still counts as
        // pending and is not fetched twice.
        shared->pending[tile].fetch.reset();
        if (!body)
            return shared->fail(tile, address, describe(body.error(), ErrorCode::TileTooLarge));
        // The task captures the decoder and post target but not the State, so decoding may finish
        // after the loader is gone. awaits is checked again once the result is posted back.
        QThreadPool::globalInstance()->start([weak, decode = shared->decode, target = shared->target, tile, ticket, address,
                                              bytes = std::move(*body)] {
            auto delivery = (*decode)(bytes, tile);
            target->post([weak, tile, ticket, address, delivery = std::move(delivery)] {
                auto alive = weak.lock();
                if (!alive || !alive->awaits(tile, ticket))
                    return;
                if (!delivery)
                    return alive->fail(tile, address, delivery.error().localizedDescription());
                // The entry is removed before the delivery runs, so the tile no longer counts as
                // pending while the delivery runs.
                alive->pending.erase(tile);
                (*delivery)();
            });
        });
    });
    state.pending[tile] = {std::move(fetch), ticket};
}

// Dropping an entry releases its fetch. Any result still arriving for it then fails awaits and is
// ignored. Failure times are kept.
void TileLoader::keepOnly(std::span<const TileId> wanted)
{
    const std::unordered_set<TileId> keep(wanted.begin(), wanted.end());
    std::erase_if(m_state->pending, [&](const auto& entry) { return !keep.contains(entry.first); });
}

int TileLoader::pendingCount() const
{
    return int(m_state->pending.size());
}

int TileLoader::requestCount() const
{
    return m_state->requests;
}

} // namespace map
