// A real public street style: VersaTiles "colorful", made by the style's own npm package
// (scripts/fixtures.sh, when configuring). Every layer is kept, no expression in it is left
// out, and what remains in the warnings is named here.
#include "MapTestSupport.h"

#include "map/GeoJsonFeatureAccess.h"
#include "map/Style.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const map::StyleLayer* layer(const map::Style& style, const char* id)
{
    for (const auto& candidate : style.layers) {
        if (candidate.id == QLatin1String(id))
            return &candidate;
    }
    return nullptr;
}

} // namespace

TEST(PublicStyleTest, VersaTilesColorfulLoadsWholeWithItsWarningsNamed)
{
    const QString path = QStringLiteral(YM_VERSATILES_STYLE);
    if (path.isEmpty())
        GTEST_SKIP() << "the VersaTiles style could not be made (npm or node missing): see scripts/fixtures.sh";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    const auto layersInDocument = QJsonDocument::fromJson(bytes).object().value("layers").toArray().size();
    ASSERT_GT(layersInDocument, 200);

    QElapsedTimer clock;
    clock.start();
    const auto style = map::Style::parse(bytes);
    const auto elapsed = clock.elapsed();
    ASSERT_TRUE(style.has_value()) << style.error().localizedDescription().toStdString();
    std::cout << "VersaTiles colorful: " << style->layers.size() << " layers read in " << elapsed << " ms; warnings:\n";
    for (const QString& warning : style->warnings)
        std::cout << "  " << warning.toStdString() << '\n';

    // Every layer kept: no filter uses what the reader does not know.
    EXPECT_EQ(qsizetype(style->layers.size()), layersInDocument);
    ASSERT_EQ(style->sources.size(), 1u);
    const map::StyleSource& source = style->sources.begin()->second;
    EXPECT_EQ(source.type, map::StyleSource::Type::Vector);
    EXPECT_TRUE(source.url.startsWith("https://")) << "the TileJSON address, fetched by the tile loader";
    // No property is left at its default for an expression or value it cannot read; what
    // remains are properties this map does not read (icons are left to a sprite reader, halos
    // are drawn sharp, collision padding is the renderer's own) and the document's parts for them.
    QStringList problems;
    for (const QString& warning : style->warnings)
        problems.append(warning.section(QLatin1Char(':'), 0, 0));
    const QStringList expected{
        R"(paint property "fill-pattern" ignored)",         R"(paint property "fill-translate" ignored)",
        R"(paint property "icon-color" ignored)",           R"(layout property "icon-padding" ignored)",
        R"(layout property "icon-rotate" ignored)",         R"(layout property "icon-rotation-alignment" ignored)",
        R"(layout property "symbol-avoid-edges" ignored)",  R"(layout property "icon-optional" ignored)",
        R"(layout property "text-optional" ignored)",       R"(paint property "text-halo-blur" ignored)",
        R"(layout property "icon-anchor" ignored)",         R"(layout property "icon-keep-upright" ignored)",
        R"(layout property "text-padding" ignored)",        R"("glyphs" ignored)",
        R"("projection" ignored)",                          R"("sky" ignored)",
        R"("sprite" ignored)",
    };
    EXPECT_EQ(problems, expected) << style->warnings.join("\n").toStdString();

    // A few layers as the renderer will read them.
    const map::Feature city = maptest::feature(map::Feature::Kind::Point, R"({"kind":"city","name":"Berlin","population":3500000})");
    const map::GeoJsonFeatureAccess cityAccess(city);
    const auto* cities = layer(*style, "label-place-city");
    ASSERT_TRUE(cities);
    EXPECT_EQ(cities->type, map::StyleLayer::Type::Symbol);
    EXPECT_EQ(cities->sourceLayer, "place_labels");
    EXPECT_TRUE(cities->filter.matches(cityAccess, 10));
    EXPECT_EQ(cities->layout.textField.evaluate(10, cityAccess), "Berlin");
    ASSERT_TRUE(cities->layout.symbolSortKey);
    EXPECT_EQ(cities->layout.symbolSortKey->evaluate(10, cityAccess), -3500000);

    const map::Feature street = maptest::feature(map::Feature::Kind::Line, R"({"kind":"primary","name":"Unter den Linden"})");
    const map::GeoJsonFeatureAccess streetAccess(street);
    int streetLayers = 0;
    for (const auto& candidate : style->layers) {
        if (candidate.sourceLayer != "streets" || candidate.type != map::StyleLayer::Type::Line
            || !candidate.showsAt(15) || !candidate.filter.matches(streetAccess, 15))
            continue;
        ++streetLayers;
        EXPECT_GT(candidate.paint.lineWidth.evaluate(15, streetAccess), 0) << candidate.id.toStdString();
        EXPECT_TRUE(candidate.paint.lineColor.evaluate(15, streetAccess).isValid()) << candidate.id.toStdString();
    }
    EXPECT_GE(streetLayers, 2) << "a primary street is drawn with its casing and its fill";
}
