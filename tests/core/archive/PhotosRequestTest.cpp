#include "core/PhotosRequest.h"
#include "core/PhotosProviderService.h"

#include <gtest/gtest.h>

using core::PhotosRequest;

namespace {

PhotosRequest exampleRequest()
{
    PhotosRequest request;
    request.zoom = 12;
    request.geometry = core::PhotosProviderService::ring(59.95, 30.4, 59.9, 30.3);
    request.year = 1826;
    request.year2 = 2000;
    return request;
}

} // namespace

TEST(PhotosRequest, ParamsTextIsByteForByte)
{
    EXPECT_EQ(exampleRequest().paramsText().toStdString(),
              R"({"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], [30.3, 59.95], [30.3, 59.9], [30.4, 59.9], [30.4, 59.95]]]},"year":1826,"year2":2000})");
}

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
