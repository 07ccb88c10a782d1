// Converts a world-atlas TopoJSON file (countries-50m.json) into the compact basemap of
// platform/map: land polygons, coastlines and country borders, quantized and delta-encoded.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// A point in the file's quantized integer units, before scale and translate are applied.
struct Point {
    int x = 0;
    int y = 0;
};
using Line = std::vector<Point>;
using Feature = std::vector<Line>; // polygon rings or line parts

// `kind` is written as-is by encode; land uses 1, the coastline and border layers use 2.
struct Layer {
    QByteArray name;
    quint8 kind = 0; // 1 polygon, 2 line
    std::vector<Feature> features;
};

// The quantization transform maps x to translateX + x * scaleX and y likewise; arcs hold absolute
// integer points, already decoded from deltas.
struct Topology {
    double scaleX = 1, scaleY = 1, translateX = 0, translateY = 0;
    std::vector<Line> arcs;
    QJsonObject objects;
};

bool readTopology(const QString& path, Topology& topology, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull()) {
        error = QStringLiteral("not JSON: %1").arg(parseError.errorString());
        return false;
    }
    const auto root = document.object();
    const auto transform = root.value("transform").toObject();
    topology.scaleX = transform.value("scale").toArray().at(0).toDouble();
    topology.scaleY = transform.value("scale").toArray().at(1).toDouble();
    topology.translateX = transform.value("translate").toArray().at(0).toDouble();
    topology.translateY = transform.value("translate").toArray().at(1).toDouble();
    // A missing transform reads as scale 0. Rejecting it keeps the later divisions by scaleX and
    // scaleY from dividing by zero.
    if (topology.scaleX <= 0 || topology.scaleY <= 0) {
        error = QStringLiteral("the file is not quantized");
        return false;
    }
    // Each arc is stored as deltas; running sums turn them into absolute points, e.g.
    // [[5,5],[1,-2]] gives (5,5) then (6,3).
    for (const auto& arcValue : root.value("arcs").toArray()) {
        Line arc;
        int x = 0;
        int y = 0;
        for (const auto& delta : arcValue.toArray()) {
            x += delta.toArray().at(0).toInt();
            y += delta.toArray().at(1).toInt();
            arc.push_back({x, y});
        }
        topology.arcs.push_back(std::move(arc));
    }
    topology.objects = root.value("objects").toObject();
    return true;
}

// The points of a ring made of arcs; a negative index ~i means arc i reversed.
Line ring(const Topology& topology, const QJsonArray& arcIndices)
{
    Line points;
    for (const auto& value : arcIndices) {
        const int index = value.toInt();
        const bool reversed = index < 0;
        // ~index undoes the one's-complement encoding: -1 gives arc 0 and -3 gives arc 2. The arc
        // is copied so that reversing it leaves the topology untouched.
        Line arc = topology.arcs.at(std::size_t(reversed ? ~index : index));
        if (reversed)
            std::reverse(arc.begin(), arc.end());
        // Consecutive arcs share an end point, so every arc after the first skips its first point
        // to avoid duplicates.
        const std::size_t from = points.empty() ? 0 : 1;
        points.insert(points.end(), arc.begin() + std::ptrdiff_t(from), arc.end());
    }
    return points;
}

// The polygons of a Polygon or MultiPolygon geometry, each as its list of arc-index rings.
std::vector<QJsonArray> polygonsOf(const QJsonObject& geometry)
{
    // Any type other than Polygon or MultiPolygon yields no polygons, so such geometries are
    // skipped silently.
    const auto type = geometry.value("type").toString();
    const auto arcs = geometry.value("arcs").toArray();
    if (type == "Polygon")
        return {arcs};
    std::vector<QJsonArray> polygons;
    if (type == "MultiPolygon") {
        for (const auto& polygon : arcs)
            polygons.push_back(polygon.toArray());
    }
    return polygons;
}

// A non-collection object is treated as a single geometry.
std::vector<QJsonObject> geometriesOf(const QJsonObject& object)
{
    if (object.value("type").toString() != "GeometryCollection")
        return {object};
    std::vector<QJsonObject> geometries;
    for (const auto& geometry : object.value("geometries").toArray())
        geometries.push_back(geometry.toObject());
    return geometries;
}

// The data's rings and arcs jump from one side of the antimeridian to the other, as
// spherical geometry may. On the flat map each point moves by whole turns to lie near the
// previous one, so a shape across the antimeridian reaches beyond +-180 degrees in one
// piece; a ring around a pole (a whole turn in all) is closed along that pole.
int fullTurn(const Topology& topology)
{
    // The number of quantized x units in 360 degrees; for example, a scaleX of 0.0036 gives
    // 100000.
    return int(std::lround(360.0 / topology.scaleX));
}

void makeContinuous(const Topology& topology, Line& points)
{
    const int turn = fullTurn(topology);
    for (std::size_t i = 1; i < points.size(); ++i) {
        // With a turn of 100000, a point at 10 after one at 99990 differs by -99980, which is
        // beyond -50000, so it moves to 100010 and stays beside its neighbour.
        while (points[i].x - points[i - 1].x > turn / 2)
            points[i].x -= turn;
        while (points[i].x - points[i - 1].x < -turn / 2)
            points[i].x += turn;
    }
}

void closeAroundPole(const Topology& topology, Line& ring)
{
    // A ring whose ends lie half a turn or more apart has wrapped around the globe. The sign of
    // its summed latitudes picks the pole, and two points at that pole's y close it back to the
    // first point.
    if (ring.size() < 2 || std::abs(ring.back().x - ring.front().x) < fullTurn(topology) / 2)
        return;
    double latitudes = 0;
    for (const auto& point : ring)
        latitudes += topology.translateY + point.y * topology.scaleY;
    const double pole = latitudes < 0 ? -90.0 : 90.0;
    const int poleY = int(std::lround((pole - topology.translateY) / topology.scaleY));
    const Point first = ring.front();
    ring.push_back({ring.back().x, poleY});
    ring.push_back({first.x, poleY});
    ring.push_back(first);
}

Layer landLayer(const Topology& topology)
{
    Layer layer{"land", 1, {}};
    for (const auto& geometry : geometriesOf(topology.objects.value("land").toObject())) {
        for (const auto& polygon : polygonsOf(geometry)) {
            Feature feature;
            for (const auto& rings : polygon) {
                Line points = ring(topology, rings.toArray());
                makeContinuous(topology, points);
                closeAroundPole(topology, points);
                feature.push_back(std::move(points));
            }
            layer.features.push_back(std::move(feature));
        }
    }
    return layer;
}

// Land outlines without the edges that only close the data at the antimeridian and the south pole.
Layer coastlineLayer(const Topology& topology, const Layer& land)
{
    const int turn = fullTurn(topology);
    // An edge is artificial when it is vertical on a whole-turn x (a seam edge) or when both ends
    // lie within 0.1 degree of the same pole.
    const auto artificial = [&](Point a, Point b) {
        const double latA = topology.translateY + a.y * topology.scaleY;
        const double latB = topology.translateY + b.y * topology.scaleY;
        return (a.x == b.x && a.x % turn == 0) || (latA < -89.9 && latB < -89.9) || (latA > 89.9 && latB > 89.9);
    };
    Layer layer{"coastline", 2, {}};
    for (const auto& polygon : land.features) {
        Feature feature;
        for (const auto& points : polygon) {
            Line run;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (i > 0 && artificial(points[i - 1], points[i])) {
                    // An artificial edge ends the current run; runs of a single point are dropped,
                    // so the seam edge itself is never drawn.
                    if (run.size() > 1)
                        feature.push_back(run);
                    run.clear();
                }
                run.push_back(points[i]);
            }
            if (run.size() > 1)
                feature.push_back(run);
        }
        if (!feature.empty())
            layer.features.push_back(std::move(feature));
    }
    return layer;
}

// Every arc that two different countries share.
Layer bordersLayer(const Topology& topology)
{
    // Maps each arc to the set of countries using it. The set counts a country once even if its
    // own rings reuse the arc.
    std::map<int, std::set<int>> users;
    const auto countries = geometriesOf(topology.objects.value("countries").toObject());
    for (int country = 0; country < int(countries.size()); ++country) {
        for (const auto& polygon : polygonsOf(countries[std::size_t(country)])) {
            for (const auto& rings : polygon) {
                for (const auto& index : rings.toArray()) {
                    const int arc = index.toInt() < 0 ? ~index.toInt() : index.toInt();
                    users[arc].insert(country);
                }
            }
        }
    }
    Layer layer{"borders", 2, {}};
    for (const auto& [arc, countriesUsing] : users) {
        // An arc with one user is coastline or an outer edge, not a border. std::map yields the
        // borders in ascending arc order.
        if (countriesUsing.size() > 1) {
            Line points = topology.arcs.at(std::size_t(arc));
            makeContinuous(topology, points);
            layer.features.push_back({std::move(points)});
        }
    }
    return layer;
}

class Writer {
public:
    void bytes(const QByteArray& data) { m_data += data; }
    void byte(quint8 value) { m_data += char(value); }
    // Seven bits per byte, low group first, with the high bit marking more to come: 300 becomes
    // 0xAC then 0x02.
    void varint(std::uint64_t value)
    {
        while (value >= 0x80) {
            byte(quint8(value | 0x80));
            value >>= 7;
        }
        byte(quint8(value));
    }
    // Maps signed values to unsigned ones so that small magnitudes stay short: 0, -1, 1 and -2
    // become 0, 1, 2 and 3.
    void zigzag(std::int64_t value) { varint(std::uint64_t((value << 1) ^ (value >> 63))); }
    // Writes the IEEE bits least significant byte first, whatever the host's byte order.
    void float64(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            byte(quint8(bits >> (8 * i)));
    }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

QByteArray encode(const Topology& topology, const std::vector<Layer>& layers)
{
    Writer writer;
    // Layout: magic bytes, format byte 1, the four transform doubles, then the layer count; each
    // layer has its name, kind, and features; each feature has parts; each part has a point count
    // followed by delta pairs.
    writer.bytes("YMBM");
    writer.byte(1);
    writer.float64(topology.scaleX);
    writer.float64(topology.scaleY);
    writer.float64(topology.translateX);
    writer.float64(topology.translateY);
    writer.varint(layers.size());
    for (const auto& layer : layers) {
        writer.varint(std::uint64_t(layer.name.size()));
        writer.bytes(layer.name);
        writer.byte(layer.kind);
        writer.varint(layer.features.size());
        for (const auto& feature : layer.features) {
            writer.varint(feature.size());
            for (const auto& part : feature) {
                writer.varint(part.size());
                // `previous` is reset for every part, so a part's first delta is its absolute
                // point and the part decodes on its own.
                Point previous;
                for (const auto& point : part) {
                    writer.zigzag(point.x - previous.x);
                    writer.zigzag(point.y - previous.y);
                    previous = point;
                }
            }
        }
    }
    return writer.data();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const auto arguments = app.arguments();
    if (arguments.size() != 3) {
        // Exit code 2 marks a usage error; any read or write failure returns 1.
        err << "usage: yestermap-basemap-convert countries-50m.json basemap.bin\n";
        return 2;
    }
    Topology topology;
    QString error;
    if (!readTopology(arguments[1], topology, error)) {
        err << error << "\n";
        return 1;
    }
    const Layer land = landLayer(topology);
    // The coastline is derived from the land layer already made continuous and pole-closed, so
    // land has to be built first.
    const std::vector<Layer> layers{land, coastlineLayer(topology, land), bordersLayer(topology)};
    QFile out(arguments[2]);
    // An open failure short-circuits past the write; a negative result from write means the
    // encoded bytes were not stored.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(encode(topology, layers)) < 0) {
        err << "cannot write " << arguments[2] << "\n";
        return 1;
    }
    for (const auto& layer : layers)
        err << layer.name << ": " << layer.features.size() << " features\n";
    return 0;
}
