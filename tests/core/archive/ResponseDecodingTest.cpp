/*
 * Exercises NetworkService::decode, which turns a raw reply body into either a decoded response or
 * an error. Bodies that are not a JSON object fail in the decoding domain. Objects whose result is
 * missing or not an object, or that carry a text message, fail in the network error domain, and
 * anything else succeeds. Within a result, each list of photos or clusters is read on its own: one
 * bad element empties only its list, while a photo's direction and geo are lenient and never
 * reject it.
 */
#include "core/NetworkService.h"

#include <gtest/gtest.h>

using core::NetworkService;

namespace {

// A photo with every field well formed, used as the good element of a reply.
const char kPhoto[] = R"({"cid":1,"file":"a/b.jpg","year":1900,"year2":1910,"title":"T","dir":"ne","geo":[59.9,30.3]})";

// Wraps the text as the value of "result", e.g. reply("{}") gives {"result":{}}.
QByteArray reply(const char* result) { return QByteArray(R"({"result":)") + result + "}"; }

} // namespace

TEST(ResponseDecoding, EnvelopeOutcomes)
{
    const QString unknown = QStringLiteral("Unknown error. Try again later");
    // A text message wins over a valid result and becomes the description, while a message of
    // another type is ignored; a missing, null or numeric result gives the fixed unknown-error
    // text.
    const struct {
        const char* name;
        QByteArray data;
        bool success;
        QString domain;
        QString description;
    } cases[] = {
        {"empty object", "{}", false, NetworkService::NetworkError::kDomain, unknown},
        {"null result", R"({"result":null})", false, NetworkService::NetworkError::kDomain, unknown},
        {"number result", R"({"result":5})", false, NetworkService::NetworkError::kDomain, unknown},
        {"empty result", R"({"result":{}})", true, {}, {}},
        {"message wins", R"({"message":"Too many","result":{"clusters":[],"photos":[]}})", false,
         NetworkService::NetworkError::kDomain, "Too many"},
        {"message not text", R"({"message":5,"result":{}})", true, {}, {}},
        {"not json", "<html>oops</html>", false, NetworkService::kDecodingDomain, {}},
        {"array at top", "[1,2]", false, NetworkService::kDecodingDomain, {}},
        {"empty body", "", false, NetworkService::kDecodingDomain, {}},
        {"truncated", R"({"result":{"photos":[)", false, NetworkService::kDecodingDomain, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = NetworkService::decode(c.data);
        ASSERT_EQ(result.has_value(), c.success);
        if (c.success)
            continue;
        EXPECT_EQ(result.error().domain(), c.domain);
        // Decoding errors have no fixed text in these cases, so only a non-empty description is
        // required.
        if (!c.description.isEmpty()) {
            EXPECT_EQ(result.error().localizedDescription(), c.description);
        } else {
            EXPECT_FALSE(result.error().localizedDescription().isEmpty());
        }
    }
}

// One cluster and one full photo decode field by field, with "dir" "ne" becoming northEast.
TEST(ResponseDecoding, ReadsPhotosAndClusters)
{
    const auto result = NetworkService::decode(
        reply(R"({"clusters":[{"geo":[59.9,30.3],"c":12}],"photos":[)" + QByteArray(kPhoto) + "]}"));
    ASSERT_TRUE(result.has_value());
    const auto& data = *result->result;
    ASSERT_EQ(data.clusters.size(), 1);
    EXPECT_EQ(data.clusters[0].c, 12);
    EXPECT_EQ(data.clusters[0].geo, (core::GeoNumbers{59.9, 30.3}));
    ASSERT_EQ(data.photos.size(), 1);
    const auto& photo = data.photos[0];
    EXPECT_EQ(photo.cid, 1);
    EXPECT_EQ(photo.file, "a/b.jpg");
    EXPECT_EQ(photo.year, 1900);
    EXPECT_EQ(photo.year2, 1910);
    EXPECT_EQ(photo.title, "T");
    EXPECT_EQ(photo.dir, core::ShotDirection::northEast);
    EXPECT_EQ(photo.geo, (core::GeoNumbers{59.9, 30.3}));
}

TEST(ResponseDecoding, OneBadElementEmptiesOnlyItsList)
{
    // A missing required field or a wrong type, such as cid as text, year 1900.5 or a null title,
    // empties its whole list while the other list survives; a whole double like 7.0 still reads as
    // an integer, unknown keys are ignored, and a list that is missing, null or not an array reads
    // as empty.
    const struct {
        const char* name;
        const char* result;
        int clusters;
        int photos;
    } cases[] = {
        {"photo lacks cid", R"({"clusters":[{"geo":[1,2],"c":3}],"photos":[{"file":"f","year":1,"year2":2,"title":"t"}]})", 1, 0},
        {"cid as text", R"({"clusters":[],"photos":[{"cid":"1","file":"f","year":1,"year2":2,"title":"t"}]})", 0, 0},
        {"fractional year", R"({"photos":[{"cid":1,"file":"f","year":1900.5,"year2":2,"title":"t"}]})", 0, 0},
        {"title null", R"({"photos":[{"cid":1,"file":"f","year":1,"year2":2,"title":null}]})", 0, 0},
        {"cluster without c", R"({"clusters":[{"geo":[1,2]}],"photos":[)" "{\"cid\":1,\"file\":\"f\",\"year\":1,\"year2\":2,\"title\":\"t\"}" "]}", 0, 1},
        {"cluster geo text", R"({"clusters":[{"geo":"1,2","c":1}]})", 0, 0},
        {"clusters not array", R"({"clusters":{},"photos":[]})", 0, 0},
        {"lists missing", R"({})", 0, 0},
        {"photos null", R"({"photos":null,"clusters":[{"geo":[1,2],"c":1},{"geo":[3,4],"c":2}]})", 2, 0},
        {"whole double as int", R"({"photos":[{"cid":7.0,"file":"f","year":1900,"year2":1900,"title":"t"}]})", 0, 1},
        {"extra keys ignored", R"({"photos":[{"cid":7,"file":"f","year":1,"year2":2,"title":"t","x":[1]}],"more":1})", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = NetworkService::decode(reply(c.result));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->result->clusters.size(), c.clusters);
        EXPECT_EQ(result->result->photos.size(), c.photos);
    }
}

TEST(ResponseDecoding, DirectionAndGeoNeverFailAPhoto)
{
    // An unknown or badly typed direction falls back to unknown rather than failing; a geo that is
    // not an array of numbers becomes empty, while arrays of any length are kept as read, so
    // photos without exactly two numbers are only dropped later, in conversion.
    const struct {
        const char* extra;
        core::ShotDirection dir;
        qsizetype geo;
    } cases[] = {
        {R"("dir":"se","geo":[1,2])", core::ShotDirection::unknown, 2},
        {R"("dir":"ES")", core::ShotDirection::unknown, 0},
        {R"("dir":"es","geo":null)", core::ShotDirection::eastSouth, 0},
        {R"("dir":4,"geo":[1,"2"])", core::ShotDirection::unknown, 0},
        {R"("dir":null,"geo":[59.9,30.3,0])", core::ShotDirection::unknown, 3},
        {R"("dir":"nw","geo":{})", core::ShotDirection::northWest, 0},
        {R"("dir":"unknown","geo":[1])", core::ShotDirection::unknown, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        const QByteArray photo = QByteArray(R"({"cid":1,"file":"f","year":1,"year2":2,"title":"t",)") + c.extra + "}";
        // The photo text is placed in a photos list and then wrapped by reply().
        const auto result = NetworkService::decode(reply(("{\"photos\":[" + photo + "]}").constData()));
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->result->photos.size(), 1);
        EXPECT_EQ(result->result->photos[0].dir, c.dir);
        EXPECT_EQ(result->result->photos[0].geo.size(), c.geo);
    }
}
