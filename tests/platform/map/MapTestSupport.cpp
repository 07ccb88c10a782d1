/*
 * Helpers shared by the map tests: a built-in style loaded once per process, colour comparison and
 * printing for failure messages, features made from JSON text, and images encoded the way a tile
 * server sends them.
 */
#include "MapTestSupport.h"

#include "map/StyleLoader.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>

namespace maptest {

std::shared_ptr<const map::Style> builtinStyle()
{
    // The static lambda runs on the first call only, and later calls share its Style; a failed
    // load records a test failure and falls back to Style::fallback so later tests still run.
    static const auto style = [] {
        auto loaded = map::loadStyle(map::kBuiltinStyleAddress);
        EXPECT_TRUE(loaded.has_value());
        return std::make_shared<const map::Style>(loaded ? std::move(*loaded) : map::Style::fallback());
    }();
    return style;
}

bool near(QColor actual, QColor expected, int tolerance)
{
    // Each of the four channels, alpha included, must lie within `tolerance` steps.
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

std::string describe(QColor colour)
{
    return colour.name(QColor::HexArgb).toStdString();
}

map::Feature feature(map::Feature::Kind kind, const char* properties, QJsonValue id)
{
    map::Feature made;
    made.kind = kind;
    // Text that is not a JSON object yields an empty properties object.
    made.properties = QJsonDocument::fromJson(properties).object();
    made.id = std::move(id);
    return made;
}

QByteArray encodedImage(QColor colour, QSize size, const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

} // namespace maptest
