/*
 * Checks how PhotosRequest encodes itself: the exact params JSON text, the localWork flag,
 * coordinate number formatting and the method and params pair it exposes. It also checks forBox,
 * which builds a request from a box, a floating zoom, years and options or reports a Fault.
 * exampleRequest is the reference request that the other tests vary.
 */
#include "core/PhotosRequest.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using core::PhotosRequest;

namespace {

// Zoom 12, years 1826 to 2000 and the ring of the same box used by the provider tests.
PhotosRequest exampleRequest()
{
    PhotosRequest request;
    request.zoom = 12;
    request.geometry = PhotosRequest::ring(59.95, 30.4, 59.9, 30.3);
    request.year = 1826;
    request.year2 = 2000;
    return request;
}

} // namespace

// The text must match byte for byte, including the mix of spaced and unspaced separators, so it
// can only change together with this expectation.
TEST(PhotosRequest, ParamsTextIsByteForByte)
{
    EXPECT_EQ(exampleRequest().paramsText().toStdString(),
              R"({"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], [30.3, 59.95], [30.3, 59.9], [30.4, 59.9], [30.4, 59.95]]]},"year":1826,"year2":2000})");
}

// localWork is true from zoom 17 upward and false at 16 and below, including zero and negative
// values; the text always begins with the zoom.
TEST(PhotosRequest, LocalWorkFollowsZoom)
{
    const struct { qint64 zoom; const char* expected; } cases[] = {
        {16, "\"localWork\":false"}, {17, "\"localWork\":true"}, {18, "\"localWork\":true"},
        {-3, "\"localWork\":false"}, {0, "\"localWork\":false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        PhotosRequest request = exampleRequest();
        request.zoom = c.zoom;
        const QString text = request.paramsText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("{\"z\":%1,").arg(c.zoom))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
    }
}

// Numbers use the shortest text that reads back to the same double: whole values keep ".0", very
// small and very large magnitudes use exponents such as "5e-05" and "1e+300", and 0.1 + 0.2 shows
// all its digits.
TEST(PhotosRequest, CoordinatesUseShortestRoundTripText)
{
    const struct { double value; const char* text; } cases[] = {
        {30, "30.0"},          {30.3, "30.3"},        {59.95, "59.95"},       {0.00005, "5e-05"},
        {-0.00005, "-5e-05"},  {0.0001, "0.0001"},    {0.00012, "0.00012"},   {0.000012345, "1.2345e-05"},
        {-122.4194, "-122.4194"}, {0, "0.0"},         {-0.0, "-0.0"},         {0.1 + 0.2, "0.30000000000000004"},
        {1e-300, "1e-300"},    {180, "180.0"},        {123456789012.5, "123456789012.5"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::coordinateText(c.value).toStdString(), c.text);
        if (c.value != 0) {
            EXPECT_EQ(core::coordinateText(c.value).toDouble(), c.value);
        }
    }
}

// parameters() holds exactly the keys method and params, with params being paramsText() unchanged;
// the request goes out as GET.
TEST(PhotosRequest, EncodesAsMethodAndParams)
{
    const PhotosRequest request = exampleRequest();
    EXPECT_EQ(request.path(), "photo.getByBounds");
    EXPECT_EQ(request.httpMethod(), "GET");
    const auto parameters = request.parameters();
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(parameters->keys(), (QStringList{"method", "params"}));
    EXPECT_EQ(parameters->value("method").toString(), "photo.getByBounds");
    EXPECT_EQ(parameters->value("params").toString(), request.paramsText());
}

TEST(PhotosRequest, ABoxMakesARequestWithItsRingRoundedZoomAndOptions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double belowTwoTo63 = 0x1.fffffffffffffp62;  // 2^63 - 1024, the largest double below 2^63
    using Fault = PhotosRequest::Fault;
    const QList<QList<double>> ring{{30.4, 59.95}, {30.3, 59.95}, {30.3, 59.9}, {30.4, 59.9}, {30.4, 59.95}};
    const struct Row {
        const char* name;
        double zoom;
        double maxLat;
        // The first option is added to the rounded zoom and the second forces localWork: 13.5
        // rounds to 14, plus 2 is 16, local only through the flag; 14.5 rounds to 15, plus 2 is
        // 17, local by zoom alone.
        PhotosRequest::Options options;
        std::optional<qint64> zoomSent;  // nothing: the box makes no request
        Fault fault;
        bool localWork;
    } rows[] = {
        {"map at 12", 12, 59.95, {}, 12, {}, false},
        {"map at 16.5 rounds up into local work", 16.5, 59.95, {}, 17, {}, true},
        {"map at -0.5 rounds away from zero", -0.5, 59.95, {}, -1, {}, false},
        {"two deeper, always local", 13.5, 59.95, {2, true}, 16, {}, true},
        {"two deeper from 14.5", 14.5, 59.95, {2, false}, 17, {}, true},
        {"offset up to the largest whole number", belowTwoTo63, 59.95, {1023, false}, std::numeric_limits<qint64>::max(), {}, true},
        {"offset past the largest whole number", belowTwoTo63, 59.95, {1024, false}, std::nullopt, Fault::zoom, false},
        {"zoom of 2^63", 0x1.0p63, 59.95, {}, std::nullopt, Fault::zoom, false},
        {"nan zoom", nan, 59.95, {}, std::nullopt, Fault::zoom, false},
        {"nan zoom and latitude: the zoom is checked first", nan, nan, {}, std::nullopt, Fault::zoom, false},
        {"infinite latitude", 12, inf, {}, std::nullopt, Fault::coordinate, false},
    };
    // Near the top, 2^63 - 1024 plus 1023 is exactly the qint64 maximum and is sent, while adding
    // 1024 or starting at 2^63 cannot fit and gives Fault::zoom; the zoom is checked before the
    // coordinates, so NaN in both reports the zoom.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto request = PhotosRequest::forBox(row.maxLat, 30.4, 59.9, 30.3, row.zoom, 1826, 2000, row.options);
        if (!row.zoomSent) {
            ASSERT_FALSE(request.has_value());
            EXPECT_EQ(request.error(), row.fault);
            continue;
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->zoom, *row.zoomSent);
        EXPECT_EQ(request->geometry, ring);
        EXPECT_EQ(request->year, 1826);
        EXPECT_EQ(request->year2, 2000);
        // The expected head has the real text's spacing: no space after the zoom's comma, one
        // after localWork's.
        const QString head = QStringLiteral("{\"z\":%1,\"localWork\":%2, ").arg(*row.zoomSent).arg(row.localWork ? "true" : "false");
        EXPECT_TRUE(request->paramsText().startsWith(head)) << request->paramsText().toStdString();
    }
}
