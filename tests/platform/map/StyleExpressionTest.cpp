// Style expressions: a table of forms parsed and evaluated against GeoJSON-like features, the
// classic filter forms, what each expression depends on, and forms that must fail to parse.
#include "MapTestSupport.h"

#include "map/GeoJsonFeatureAccess.h"
#include "map/StyleExpression.h"
#include "map/StyleFilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using map::ExpressionValue;
using map::StyleExpression;

namespace {

// Invalid text gives an empty array, whose at(0) is an undefined value.
QJsonValue json(const char* text)
{
    // Wrapped so that bare literals read too.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// "width" is a string and "ref" a number, and "nested" is an object, which the table expects "get"
// to return as null. The feature id is the number 7.
const map::Feature kRoad = maptest::feature(map::Feature::Kind::Line,
                                   R"({"class":"primary","name":"Nevsky","name:en":"Nevsky Avenue","lanes":4,
                                       "oneway":true,"width":"12.5","ref":5,"nested":{"a":1}})",
                                   7);
// The park has no id, so ["id"] yields null; the town's id is the string "p1".
const map::Feature kPark = maptest::feature(map::Feature::Kind::Polygon, R"({"kind":"park","rank":2})");
const map::Feature kTown = maptest::feature(map::Feature::Kind::Point, R"({"population":5000,"capital":false})", "p1");

// Used only in failure messages: the type name and text, or "error".
std::string describe(const ExpressionValue& value)
{
    if (value.isError())
        return "error";
    return (typeName(value.type()) + QStringLiteral(" ") + value.toString()).toStdString();
}

// Equal, numbers within rounding of each other.
bool same(const ExpressionValue& a, const ExpressionValue& b)
{
    // Numbers match within 1e-6, so computed results such as 0.5 or interpolated stops compare
    // equal despite rounding; all other types must match exactly.
    if (a.number() && b.number())
        return std::abs(*a.number() - *b.number()) < 1e-6;
    return a == b;
}

// Fourteen strings with "primary" last, so a hash lookup must scan past thirteen misses to match.
const QString kFourteen = QStringLiteral(R"(["literal",["a","b","c","d","e","f","g","h","i","j","k","l","m","primary"]])");

} // namespace

TEST(StyleExpressionTest, EvaluatesTheFormsOfStreetStyles)
{
    struct Row {
        const char* expression;
        const map::Feature* feature;
        double zoom;
        ExpressionValue expected;
    };
    const ExpressionValue error = ExpressionValue::error();
    const ExpressionValue null;
    // Worked stops: linear from (10, 1) to (20, 11) at zoom 15 gives 1 + 0.5 * 10 = 6, and outside
    // the stops it clamps to 1 or 11. Exponential base 2 from (0, 0) to (2, 3) at zoom 1 gives
    // (2^1 - 1) / (2^2 - 1) * 3 = 1.
    const Row rows[] = {
        // Lookups.
        {R"(["get","class"])", &kRoad, 0, "primary"},
        {R"(["get","missing"])", &kRoad, 0, null},
        {R"(["get","nested"])", &kRoad, 0, null},
        {R"(["get","class"])", nullptr, 0, null},
        {R"(["get",["concat","name:","en"]])", &kRoad, 0, "Nevsky Avenue"},
        {R"(["has","name"])", &kRoad, 0, true},
        {R"(["has","missing"])", &kRoad, 0, false},
        {R"(["geometry-type"])", &kRoad, 0, "LineString"},
        {R"(["geometry-type"])", &kPark, 0, "Polygon"},
        {R"(["geometry-type"])", &kTown, 0, "Point"},
        {R"(["id"])", &kRoad, 0, 7},
        {R"(["id"])", &kTown, 0, "p1"},
        {R"(["id"])", &kPark, 0, null},
        {R"(["zoom"])", nullptr, 12.5, 12.5},
        {R"(["literal",[1,"a",null]])", nullptr, 0, ExpressionValue(map::ExpressionArray{1, "a", {}})},
        // Comparisons: values of different types are unequal; ordering them is an error.
        {R"(["==",["get","lanes"],4])", &kRoad, 0, true},
        {R"(["==",["get","lanes"],"4"])", &kRoad, 0, false},
        {R"(["!=",["get","lanes"],"4"])", &kRoad, 0, true},
        {R"(["==",["get","missing"],null])", &kRoad, 0, true},
        {R"(["==",["get","class"],["get","class"]])", &kRoad, 0, true},
        {R"(["<",["get","lanes"],5])", &kRoad, 0, true},
        {R"([">=",["get","lanes"],4])", &kRoad, 0, true},
        {R"([">",["get","lanes"],4])", &kRoad, 0, false},
        {R"(["<",["get","class"],"secondary"])", &kRoad, 0, true},
        {R"(["<",["get","class"],5])", &kRoad, 0, error},
        {R"(["<",["get","missing"],5])", &kRoad, 0, error},
        // Logic, short-circuiting; anything but a boolean is an error.
        {R"(["all"])", nullptr, 0, true},
        {R"(["any"])", nullptr, 0, false},
        {R"(["all",true,["==",["get","oneway"],true]])", &kRoad, 0, true},
        {R"(["any",false,["has","missing"]])", &kRoad, 0, false},
        {R"(["any",true,["<","a",1]])", nullptr, 0, true},
        {R"(["!",["has","missing"]])", &kRoad, 0, true},
        {R"(["all",["get","class"]])", &kRoad, 0, error},
        {R"(["!",["get","lanes"]])", &kRoad, 0, error},
        // "in" over arrays (looked up by hash when long) and strings.
        {R"(["in",["get","class"],["literal",["primary","secondary"]]])", &kRoad, 0, true},
        {R"(["in",["get","class"],["literal",["trunk"]]])", &kRoad, 0, false},
        {R"(["in",["get","lanes"],["literal",[1,2,3,4]]])", &kRoad, 0, true},
        {R"(["in",["get","lanes"],["literal",["4"]]])", &kRoad, 0, false},
        {R"(["in","ev",["get","name"]])", &kRoad, 0, true},
        {R"(["in",["get","class"],["get","missing"]])", &kRoad, 0, error},
        // "match": labels alone or in arrays; another input type takes the fallback.
        {R"(["match",["get","class"],"primary",1,"secondary",2,0])", &kRoad, 0, 1},
        {R"(["match",["get","class"],["motorway","primary"],"big","small"])", &kRoad, 0, "big"},
        {R"(["match",["get","lanes"],[1,2],"narrow",4,"wide","other"])", &kRoad, 0, "wide"},
        {R"(["match",["get","lanes"],"4","text","number"])", &kRoad, 0, "number"},
        {R"(["match",["get","missing"],"x",1,2])", &kRoad, 0, 2},
        {R"(["match",["get","class"],"a",1,"b",2,"c",3,"d",4,"e",5,"f",6,"g",7,"h",8,"i",9,"j",10,"k",11,"l",12,"m",13,"primary",14,0])",
         &kRoad, 0, 14},
        // "case" and "coalesce".
        {R"(["case",["==",["get","class"],"motorway"],"m",["has","name"],"named","none"])", &kRoad, 0, "named"},
        {R"(["case",false,1,2])", nullptr, 0, 2},
        {R"(["case",["get","class"],1,2])", &kRoad, 0, error},
        {R"(["coalesce",["get","name:de"],["get","name:en"],["get","name"]])", &kRoad, 0, "Nevsky Avenue"},
        {R"(["coalesce",["get","x"],["get","y"]])", &kRoad, 0, null},
        // "step" and "interpolate" on the zoom and on a numeric input.
        {R"(["step",["zoom"],0,10,1,15,2])", nullptr, 9.99, 0},
        {R"(["step",["zoom"],0,10,1,15,2])", nullptr, 10, 1},
        {R"(["step",["zoom"],0,10,1,15,2])", nullptr, 20, 2},
        {R"(["step",["get","lanes"],"few",3,"many"])", &kRoad, 0, "many"},
        {R"(["step",["get","class"],0,1,1])", &kRoad, 0, error},
        {R"(["interpolate",["linear"],["zoom"],10,1,20,11])", nullptr, 15, 6},
        {R"(["interpolate",["linear"],["zoom"],10,1,20,11])", nullptr, 5, 1},
        {R"(["interpolate",["linear"],["zoom"],10,1,20,11])", nullptr, 25, 11},
        {R"(["interpolate",["exponential",2],["zoom"],0,0,2,3])", nullptr, 1, 1},
        {R"(["interpolate",["cubic-bezier",0,0,1,1],["zoom"],0,0,10,10])", nullptr, 5, 5},
        {R"(["interpolate",["linear"],["zoom"],0,"#000000",10,"#ffffff"])", nullptr, 5, QColor::fromRgbF(0.5, 0.5, 0.5)},
        {R"(["interpolate",["linear"],["zoom"],0,["literal",[0,10]],10,["literal",[10,20]]])", nullptr, 5,
         ExpressionValue(map::ExpressionArray{5, 15})},
        {R"(["interpolate",["linear"],["get","lanes"],0,0,8,100])", &kRoad, 0, 50},
        {R"(["interpolate",["linear"],["get","missing"],0,0,8,100])", &kRoad, 0, error},
        // Conversions and assertions.
        {R"(["to-number",["get","width"]])", &kRoad, 0, 12.5},
        {R"(["to-number","0x10"])", nullptr, 0, 16},
        {R"(["to-number"," 3 "])", nullptr, 0, 3},
        {R"(["to-number","1e3"])", nullptr, 0, 1000},
        {R"(["to-number",""])", nullptr, 0, 0},
        {R"(["to-number",null])", nullptr, 0, 0},
        {R"(["to-number",true])", nullptr, 0, 1},
        {R"(["to-number","3px",7])", nullptr, 0, 7},
        {R"(["to-number","abc"])", nullptr, 0, error},
        {R"(["to-number",["get","population"],0])", &kTown, 0, 5000},
        {R"(["to-string",["get","lanes"]])", &kRoad, 0, "4"},
        {R"(["to-string",0.1])", nullptr, 0, "0.1"},
        {R"(["to-string",-1.5])", nullptr, 0, "-1.5"},
        {R"(["to-string",123456789012])", nullptr, 0, "123456789012"},
        {R"(["to-string",1e21])", nullptr, 0, "1e+21"},
        {R"(["to-string",1.5e-7])", nullptr, 0, "1.5e-7"},
        {R"(["to-string",0.000001])", nullptr, 0, "0.000001"},
        {R"(["to-string",true])", nullptr, 0, "true"},
        {R"(["to-string",null])", nullptr, 0, ""},
        {R"(["to-string",["literal",[1,"a",null]]])", nullptr, 0, R"([1,"a",null])"},
        {R"(["to-string",["to-color","red"]])", nullptr, 0, "rgba(255,0,0,1)"},
        {R"(["to-boolean",""])", nullptr, 0, false},
        {R"(["to-boolean","a"])", nullptr, 0, true},
        {R"(["to-boolean",0])", nullptr, 0, false},
        {R"(["to-boolean",["get","missing"]])", &kRoad, 0, false},
        {R"(["to-color","#f00"])", nullptr, 0, QColor(255, 0, 0)},
        {R"(["to-color",["literal",[0,0,255]]])", nullptr, 0, QColor(0, 0, 255)},
        {R"(["to-color","nothing"])", nullptr, 0, error},
        {R"(["number",["get","class"],5])", &kRoad, 0, 5},
        {R"(["string",["get","lanes"]])", &kRoad, 0, error},
        {R"(["boolean",["get","oneway"]])", &kRoad, 0, true},
        // Text.
        {R"(["concat",["get","name"]," ",["get","lanes"]])", &kRoad, 0, "Nevsky 4"},
        {R"(["upcase",["get","name"]])", &kRoad, 0, "NEVSKY"},
        {R"(["downcase","ÄB"])", nullptr, 0, "äb"},
        {R"(["format",["get","name"],{"font-scale":1.2},"\n",{},["get","class"],{"text-font":["literal",["x"]]}])", &kRoad, 0,
         "Nevsky\nprimary"},
        {R"(["image",["concat","icon-",["get","class"]]])", &kRoad, 0, "icon-primary"},
        // Arithmetic.
        {R"(["-",["to-number",["get","population"],0]])", &kTown, 0, -5000},
        {R"(["+",1,2,3])", nullptr, 0, 6},
        {R"(["/",["get","lanes"],8])", &kRoad, 0, 0.5},
        {R"(["%",7,3])", nullptr, 0, 1},
        {R"(["^",2,10])", nullptr, 0, 1024},
        {R"(["max",1,["get","lanes"]])", &kRoad, 0, 4},
        {R"(["round",-1.5])", nullptr, 0, -2},
        {R"(["sqrt",16])", nullptr, 0, 4},
        {R"(["+",["get","class"],1])", &kRoad, 0, error},
        // Variables.
        {R"(["let","n",["get","lanes"],["*",["var","n"],["var","n"]]])", &kRoad, 0, 16},
        {R"(["let","a",1,["let","a",2,["var","a"]]])", nullptr, 0, 2},
    };
    for (const auto& row : rows) {
        const auto expression = StyleExpression::parse(json(row.expression));
        ASSERT_TRUE(expression.has_value()) << row.expression << ": " << expression.error().toStdString();
        // The access is always built, from kPark when the row has none, but it is passed only for
        // rows with a feature. With nullptr, "get" and similar lookups must yield null.
        const map::GeoJsonFeatureAccess access(row.feature ? *row.feature : kPark);
        const ExpressionValue value = expression->evaluate(row.zoom, row.feature ? &access : nullptr);
        EXPECT_TRUE(same(value, row.expected))
            << row.expression << " gave " << describe(value) << ", not " << describe(row.expected);
    }
    // A long literal set is looked up by hash.
    const auto in = StyleExpression::parse(json(qPrintable(R"(["in",["get","class"],)" + kFourteen + "]")));
    ASSERT_TRUE(in.has_value());
    const map::GeoJsonFeatureAccess road(kRoad);
    EXPECT_EQ(in->evaluate(0, &road), ExpressionValue(true));
}

// Classic filters name properties as bare strings and use $type and $id. They sit beside
// expression filters in the same table, sometimes combined inside one "all" or "any".
TEST(StyleExpressionTest, FiltersTakeTheClassicAndTheExpressionForms)
{
    struct Row {
        const char* filter;
        const map::Feature* feature;
        double zoom;
        bool matches;
    };
    const Row rows[] = {
        {R"(["==","class","primary"])", &kRoad, 0, true},
        {R"(["==","lanes","4"])", &kRoad, 0, false},
        {R"(["==","$type","LineString"])", &kRoad, 0, true},
        {R"(["in","$type","Point","Polygon"])", &kRoad, 0, false},
        {R"(["==","$id",7])", &kRoad, 0, true},
        {R"(["has","$id"])", &kRoad, 0, true},
        {R"(["has","$id"])", &kPark, 0, false},
        {R"(["!in","class","motorway","trunk"])", &kRoad, 0, true},
        {R"(["<","lanes",5])", &kRoad, 0, true},
        // The classic forms compare values of different types as false, not as an error.
        {R"(["<","lanes","5"])", &kRoad, 0, false},
        {R"(["!",["<","lanes","5"]])", &kRoad, 0, true},
        {R"(["none",["==","class","motorway"],["has","missing"]])", &kRoad, 0, true},
        {R"(["all",["==","class","primary"],["==",["get","lanes"],4]])", &kRoad, 0, true},
        {R"(["any",["==","kind","park"],["==",["get","class"],"x"]])", &kPark, 0, true},
        {"true", &kRoad, 0, true},
        {"false", &kRoad, 0, false},
        {R"(["<=",["zoom"],10])", &kRoad, 9, true},
        {R"(["<=",["zoom"],10])", &kRoad, 11, false},
        // A filter that yields no boolean matches nothing.
        {R"(["get","class"])", &kRoad, 0, false},
        {R"(["to-boolean",["get","class"]])", &kRoad, 0, true},
    };
    for (const auto& row : rows) {
        // A row is parsed and matched against its feature at its zoom; matches returns a plain
        // bool.
        const auto filter = map::StyleFilter::parse(json(row.filter));
        ASSERT_TRUE(filter.has_value()) << row.filter << ": " << filter.error().toStdString();
        EXPECT_EQ(filter->matches(*row.feature, row.zoom), row.matches) << row.filter << " at " << row.zoom;
    }
    // A constant true filter reports that it matches everything.
    EXPECT_TRUE(map::StyleFilter::parse(json("true"))->matchesAll());
    // A filter on ["zoom"] alone depends on the zoom and not on the feature.
    EXPECT_TRUE(map::StyleFilter::parse(json(R"(["<=",["zoom"],10])"))->dependsOnZoom());
    EXPECT_FALSE(map::StyleFilter::parse(json(R"(["<=",["zoom"],10])"))->dependsOnFeature());
}

// For each expression, the test checks whether it depends on the zoom, whether it depends on the
// feature, and whether a constant value is available.
TEST(StyleExpressionTest, KnowsWhatItDependsOn)
{
    struct Row {
        const char* expression;
        bool zoom;
        bool feature;
    };
    const Row rows[] = {
        {"3", false, false},
        {R"(["+",1,["*",2,3]])", false, false},
        {R"(["interpolate",["linear"],["zoom"],0,1,10,2])", true, false},
        {R"(["get","name"])", false, true},
        {R"(["case",["has","x"],["zoom"],1])", true, true},
        {R"(["let","z",["zoom"],["var","z"]])", true, false},
    };
    for (const auto& row : rows) {
        const auto expression = StyleExpression::parse(json(row.expression));
        ASSERT_TRUE(expression.has_value()) << row.expression;
        EXPECT_EQ(expression->dependsOnZoom(), row.zoom) << row.expression;
        EXPECT_EQ(expression->dependsOnFeature(), row.feature) << row.expression;
        // A constant value exists exactly when the expression depends on neither; binding ["zoom"]
        // through "let" still counts as depending on the zoom.
        EXPECT_EQ(expression->constantValue() != nullptr, !row.zoom && !row.feature) << row.expression;
    }
    // Computed while parsing.
    EXPECT_EQ(*StyleExpression::parse(json(R"(["+",1,["*",2,3]])"))->constantValue(), ExpressionValue(7));
}

// Each form must fail to parse, and its message must contain the given text, often the quoted
// operator name.
TEST(StyleExpressionTest, RefusesBadFormsNamingTheProblem)
{
    QByteArray deep = "1";
    // Wraps the literal 1 in kMaxDepth "+" arrays, so the nesting reaches the depth bound.
    for (int i = 0; i < StyleExpression::kMaxDepth; ++i)
        deep = R"(["+",)" + deep + "]";
    QByteArray huge = R"(["literal",[0)";
    // The literal array ends up with kMaxItems + 1 zeros, one more than the item bound.
    for (int i = 0; i < StyleExpression::kMaxItems; ++i)
        huge += ",0";
    huge += "]]";
    struct Row {
        QByteArray expression;
        StyleExpression::Type type;
        const char* problem; // a part of the text
    };
    using Type = StyleExpression::Type;
    const Row rows[] = {
        {R"(["within",{}])", Type::Boolean, "\"within\""},
        {R"(["feature-state","hover"])", Type::Any, "\"feature-state\""},
        {R"(["get"])", Type::Any, "\"get\""},
        {R"(["get","a",{}])", Type::Any, "\"get\""},
        {R"(["==",1,2,["collator",{}]])", Type::Any, "\"==\""},
        {R"(["match",1,2])", Type::Any, "\"match\""},
        {R"(["step",["zoom"],0,1])", Type::Any, "\"step\""},
        {R"(["interpolate",["quadratic"],["zoom"],0,0,1,1])", Type::Any, "\"quadratic\""},
        {R"(["interpolate",["linear"],["zoom"],5,0,3,1])", Type::Any, "rise"},
        {R"(["interpolate",["linear"],["zoom"],0,"a",1,"b"])", Type::String, "interpolate"},
        {R"(["step",["zoom"],0,["get","z"],1])", Type::Any, "literal numbers"},
        {R"(["match",["get","a"],"x",1,"x",2,0])", Type::Any, "twice"},
        {R"(["match",["get","a"],[["x"]],1,0])", Type::Any, "literal"},
        {R"(["match",["get","a"],"x",1,2,3,0])", Type::Any, "all strings or all numbers"},
        {R"(["match",["get","a"],"x","nocolour","#fff"])", Type::Color, "nocolour"},
        {R"(["case",true,"red","blue"])", Type::Number, "where a number is expected"},
        {R"([1,2])", Type::Any, "literal"},
        {R"({})", Type::Any, "object"},
        {R"(["var","nope"])", Type::Any, "\"nope\""},
        {R"(["let","a",1])", Type::Any, "\"let\""},
        {R"([])", Type::Any, "operator"},
        {deep, Type::Any, "nested"},
        {huge, Type::Any, "items"},
    };
    for (const auto& row : rows) {
        // Parsed with an expected result type, so rows such as a string "case" where a number is
        // expected fail on type rather than on form.
        const auto expression = StyleExpression::parse(json(row.expression.constData()), row.type);
        ASSERT_FALSE(expression.has_value()) << row.expression.left(80).toStdString();
        EXPECT_TRUE(expression.error().contains(QLatin1String(row.problem)))
            << row.expression.left(80).toStdString() << ": " << expression.error().toStdString();
    }
}
