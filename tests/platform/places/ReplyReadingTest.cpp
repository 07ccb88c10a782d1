/*
 * Tests the reply readers on fixed byte strings, with no network. readPredictions, readPlace,
 * readServiceError and readGeocoding each turn a body into a value or a places error, while
 * addressLines and matchedRanges split and highlight text. Table cases pair a body with the
 * expected count, viewport, lines or error code. A body of the wrong shape must yield invalidReply
 * rather than a partial value. A deliberate service answer, such as a refusal or no results, keeps
 * its own meaning.
 */
#include "MatchedRanges.h"
#include "places/Errors.h"
#include "places/ReplyReading.h"

#include <gtest/gtest.h>

#include <QByteArray>

using namespace places;

namespace {

// True only for the places domain with code invalidReply.
bool isInvalidReply(const base::Error& error)
{
    return error.is(Errors::kDomain, Errors::invalidReply);
}

TEST(ReplyReadingTest, PredictionsAreReadFromPlacePredictions)
{
    // Mixes a full place prediction, a query prediction and a bare place prediction; the types
    // list also holds the non-string entry 7.
    const QByteArray reply = R"({"suggestions":[
        {"placePrediction":{"placeId":"a1","text":{"text":"Palace Square, Saint Petersburg, Russia"},
         "structuredFormat":{"mainText":{"text":"Palace Square"},"secondaryText":{"text":"Saint Petersburg, Russia"}},
         "types":["tourist_attraction", 7]}},
        {"queryPrediction":{"text":{"text":"pizza near me"}}},
        {"placePrediction":{"placeId":"b2","text":{"text":"Paris, France"}}}]})";
    const auto predictions = readPredictions(reply);
    ASSERT_TRUE(predictions) << predictions.error().localizedDescription().toStdString();
    // The query prediction is skipped, which leaves two.
    ASSERT_EQ(predictions->size(), 2);
    // The non-string type 7 is dropped, and only the text entry is kept.
    EXPECT_EQ(predictions->at(0), (Prediction{"a1", "Palace Square, Saint Petersburg, Russia", "Palace Square",
                                              "Saint Petersburg, Russia", {"tourist_attraction"}}));
    // Without a structured format the whole text is the primary text.
    EXPECT_EQ(predictions->at(1).primaryText, "Paris, France");
    EXPECT_TRUE(predictions->at(1).secondaryText.isEmpty());
}

TEST(ReplyReadingTest, PredictionRepliesOfTheWrongShapeAreInvalid)
{
    struct Case {
        const char* name;
        QByteArray reply;
        int expectedCount; // -1: invalid reply
    };
    // 500 valid suggestions, p0 to p499, joined with commas.
    const QByteArray many = [] {
        QByteArray list = "{\"suggestions\":[";
        for (int i = 0; i < 500; ++i)
            list += QByteArray(i ? "," : "") + "{\"placePrediction\":{\"placeId\":\"p" + QByteArray::number(i) + "\",\"text\":{\"text\":\"x\"}}}";
        return list + "]}";
    }();
    // A missing suggestions key reads as zero, but a suggestions value of the wrong type, or a
    // single bad entry, makes the whole reply invalid. A list longer than kMaximumPredictions is
    // cut to that size rather than refused.
    const Case cases[] = {
        {"empty object: no suggestions", "{}", 0},
        {"empty list", R"({"suggestions":[]})", 0},
        {"not JSON", "<html>Bad gateway</html>", -1},
        {"empty body", "", -1},
        {"array at the top", "[]", -1},
        {"suggestions not a list", R"({"suggestions":{"placePrediction":{}}})", -1},
        {"suggestion not an object", R"({"suggestions":[42]})", -1},
        {"place prediction without id", R"({"suggestions":[{"placePrediction":{"text":{"text":"x"}}}]})", -1},
        {"place id not a string", R"({"suggestions":[{"placePrediction":{"placeId":5,"text":{"text":"x"}}}]})", -1},
        {"place prediction without any text", R"({"suggestions":[{"placePrediction":{"placeId":"a"}}]})", -1},
        {"truncated", R"({"suggestions":[{"placePrediction":{"placeId":"a")", -1},
        {"nesting without end", QByteArray(100000, '['), -1},
        {"hundreds of suggestions are cut", many, kMaximumPredictions},
    };
    for (const Case& c : cases) {
        const auto result = readPredictions(c.reply);
        if (c.expectedCount < 0) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_TRUE(isInvalidReply(result.error())) << c.name;
        } else {
            ASSERT_TRUE(result) << c.name;
            EXPECT_EQ(result->size(), c.expectedCount) << c.name;
        }
    }
}

TEST(ReplyReadingTest, PlaceDetails)
{
    struct Case {
        const char* name;
        QByteArray reply;
        bool valid;
        std::optional<Viewport> viewport;
    };
    // A location is required and must be numeric and in range. A viewport needs both corners, and
    // its low latitude may not exceed its high latitude. A low longitude above the high one is
    // accepted as a box across the antimeridian.
    const Case cases[] = {
        {"with viewport",
         R"({"id":"x","displayName":{"text":"Nevsky"},"location":{"latitude":59.93,"longitude":30.33},
             "viewport":{"low":{"latitude":59.92,"longitude":30.31},"high":{"latitude":59.94,"longitude":30.38}}})",
         true, Viewport{{59.92, 30.31}, {59.94, 30.38}}},
        {"without viewport", R"({"id":"x","location":{"latitude":59.939,"longitude":30.3158}})", true, std::nullopt},
        {"viewport across the antimeridian",
         R"({"location":{"latitude":-17.7,"longitude":178.1},
             "viewport":{"low":{"latitude":-21,"longitude":176.8},"high":{"latitude":-12.4,"longitude":-178.2}}})",
         true, Viewport{{-21, 176.8}, {-12.4, -178.2}}},
        {"no location", R"({"id":"x","displayName":{"text":"Nowhere"}})", false, std::nullopt},
        {"location as text", R"({"location":{"latitude":"59.9","longitude":"30.3"}})", false, std::nullopt},
        {"latitude out of range", R"({"location":{"latitude":91,"longitude":30.3}})", false, std::nullopt},
        {"viewport without high", R"({"location":{"latitude":1,"longitude":2},"viewport":{"low":{"latitude":0,"longitude":1}}})",
         false, std::nullopt},
        {"viewport upside down",
         R"({"location":{"latitude":1,"longitude":2},
             "viewport":{"low":{"latitude":3,"longitude":1},"high":{"latitude":0,"longitude":3}}})",
         false, std::nullopt},
        {"not an object", R"("location")", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto place = readPlace(c.reply);
        ASSERT_EQ(bool(place), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_TRUE(isInvalidReply(place.error())) << c.name;
            continue;
        }
        EXPECT_EQ(place->viewport, c.viewport) << c.name;
    }
    // cases[2] is the antimeridian case, read again to check the flag itself.
    const auto antimeridian = readPlace(cases[2].reply);
    EXPECT_TRUE(antimeridian->viewport->crossesAntimeridian());
    // The text inside displayName becomes the name.
    EXPECT_EQ(readPlace(cases[0].reply)->name, "Nevsky");
}

TEST(ReplyReadingTest, ServiceErrorsCarryTheServiceMessage)
{
    const base::Error withMessage = readServiceError(
        R"({"error":{"code":400,"message":"Invalid sessionToken.","status":"INVALID_ARGUMENT"}})");
    EXPECT_TRUE(withMessage.is(Errors::kDomain, Errors::serviceFailure));
    EXPECT_EQ(withMessage.localizedDescription(), "Invalid sessionToken.");
    // A body that isn't JSON still gives serviceFailure, with some non-empty text in place of a
    // service message.
    const base::Error withoutMessage = readServiceError("<html>Bad gateway</html>");
    EXPECT_TRUE(withoutMessage.is(Errors::kDomain, Errors::serviceFailure));
    EXPECT_FALSE(withoutMessage.localizedDescription().isEmpty());
}

TEST(ReplyReadingTest, Geocoding)
{
    struct Case {
        const char* name;
        QByteArray reply;
        std::optional<QStringList> lines; // absent: no address
        std::optional<Errors::Code> error;
        QString errorText = {};
    };
    // Only the first result is used. A first result without formatted_address yields an address
    // with no lines, while OK with no results, or ZERO_RESULTS, yields no address. Other statuses
    // are service failures that carry error_message when there is one. A missing or non-text
    // status, a results value that isn't a list, or HTML gives invalidReply.
    const Case cases[] = {
        {"first result of several",
         R"({"status":"OK","results":[{"formatted_address":"Nevsky Prospekt, 28, Saint Petersburg, Russia"},
                                       {"formatted_address":"Saint Petersburg, Russia"}]})",
         QStringList{"Nevsky Prospekt", "28", "Saint Petersburg", "Russia"}, std::nullopt},
        {"first result without an address", R"({"status":"OK","results":[{"place_id":"x"}]})", QStringList{}, std::nullopt},
        {"OK without results", R"({"status":"OK","results":[]})", std::nullopt, std::nullopt},
        {"zero results", R"({"status":"ZERO_RESULTS","results":[]})", std::nullopt, std::nullopt},
        {"request denied with message",
         R"({"status":"REQUEST_DENIED","error_message":"The provided API key is invalid.","results":[]})", std::nullopt,
         Errors::serviceFailure, "The provided API key is invalid."},
        {"over the limit without message", R"({"status":"OVER_QUERY_LIMIT","results":[]})", std::nullopt, Errors::serviceFailure},
        {"no status", R"({"results":[]})", std::nullopt, Errors::invalidReply},
        {"status not text", R"({"status":1})", std::nullopt, Errors::invalidReply},
        {"results not a list", R"({"status":"OK","results":{}})", std::nullopt, Errors::invalidReply},
        {"first result not an object", R"({"status":"OK","results":["x"]})", std::nullopt, Errors::invalidReply},
        {"HTML", "<html></html>", std::nullopt, Errors::invalidReply},
    };
    for (const Case& c : cases) {
        const auto result = readGeocoding(c.reply);
        if (c.error) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_TRUE(result.error().is(Errors::kDomain, *c.error)) << c.name;
            // A refusal carries some text even when the reply has no error_message.
            EXPECT_FALSE(result.error().localizedDescription().isEmpty()) << c.name;
            if (!c.errorText.isEmpty()) {
                EXPECT_EQ(result.error().localizedDescription(), c.errorText) << c.name;
            }
            continue;
        }
        ASSERT_TRUE(result) << c.name;
        // An address with an empty line list differs from no address, so presence is compared
        // before the lines.
        ASSERT_EQ(result->has_value(), c.lines.has_value()) << c.name;
        if (c.lines) {
            EXPECT_EQ((*result)->lines, *c.lines) << c.name;
        }
    }
}

TEST(ReplyReadingTest, AddressLinesAreTheTrimmedPartsOfTheAddress)
{
    EXPECT_EQ(addressLines("Pont Neuf, 75001 Paris, France"), (QStringList{"Pont Neuf", "75001 Paris", "France"}));
    // Each comma-separated part is trimmed, and parts left empty are dropped, so " a ,, b ," gives
    // just two lines.
    EXPECT_EQ(addressLines(" a ,, b ,"), (QStringList{"a", "b"}));
    EXPECT_TRUE(addressLines("").isEmpty());
}

TEST(ReplyReadingTest, TypedWordsMarkTheWordsTheyBegin)
{
    using places::detail::TextRange;
    struct Case {
        const char* text;
        const char* query;
        QList<TextRange> ranges;
    };
    // Each range is {start, length} in the text, and every query word marks the start of a text
    // word it begins. Ranges come in text order, not query order: "squ pa" gives Palace at 0 and
    // Square at 7. "pa" marks only Paul at 10, since Peter does not begin with it. Matching
    // ignores case, even for Î, and the hyphen in Saint-Germain starts a word at 6.
    const Case cases[] = {
        {"Palace Square", "pal", {{0, 3}}},
        {"Palace Square", "squ pa", {{0, 2}, {7, 3}}},
        {"Peter and Paul Fortress", "pa", {{10, 2}}},
        {"Peter and Paul Fortress", "p p", {{0, 1}, {10, 1}}},
        {"Saint Petersburg", "x", {}},
        {"Saint Petersburg", "", {}},
        {"Île de la Cité", "île", {{0, 3}}},
        {"Saint-Germain", "germ", {{6, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(places::detail::matchedRanges(c.text, c.query), c.ranges) << c.text << " / " << c.query;
}

} // namespace
