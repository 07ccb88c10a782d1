/*
 * Checks the archive reply decoder's fast direct read against its JSON-tree read of the same
 * bytes. Each body goes to both ArchiveReplyDecoder::decode and decodeJsonTree, and difference
 * walks the two envelopes member by member, naming the first mismatch. The body lists cover
 * duplicate keys, number edges, escapes, bad UTF-8, nesting depth and non-object documents. A grid
 * of values times places feeds every value kind into every slot. A last test reads one buffer
 * three times and checks that it is left as it was and that a cut-short view fails.
 */
#include "core/ArchiveReplyDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

using core::ArchiveReplyDecoder;
using core::PhotosResponseData;
using core::Response;

namespace {

using Envelope = std::optional<Response<PhotosResponseData>>;

// Numbers compared by their bits, so that 0.0 and -0.0 differ.
bool sameNumbers(const core::GeoNumbers& a, const core::GeoNumbers& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < std::min<qsizetype>(a.size(), 2); ++i) {
        // bit_cast compares raw bits, not values. 0.0 == -0.0 holds for doubles, but their bit
        // patterns differ in the sign bit, so the "minus zero double" case catches a reader that
        // drops the sign. Two NaNs with equal bits also count as the same here.
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    }
    return true;
}

// Empty when both envelopes are the same in every member, else what differs.
std::string difference(const Envelope& direct, const Envelope& tree)
{
    // A body with no readable top-level object gives an empty optional. Both reads must agree on
    // that before any member is compared.
    if (direct.has_value() != tree.has_value())
        return direct ? "only the direct read found an object" : "only the tree found an object";
    if (!direct)
        return {};
    // Checks run from the outside in and return at the first mismatch, so the message names the
    // outermost part that differs: message, then result presence, then list sizes, then each item.
    if (direct->errorMessage != tree->errorMessage)
        return "message differs";
    if (direct->result.has_value() != tree->result.has_value())
        return "result presence differs";
    if (!direct->result)
        return {};
    const PhotosResponseData& a = *direct->result;
    const PhotosResponseData& b = *tree->result;
    // Both list sizes are checked first so that the indexed loops below can read b[i] for every i
    // in a.
    if (a.clusters.size() != b.clusters.size() || a.photos.size() != b.photos.size())
        return "list sizes differ";
    for (qsizetype i = 0; i < a.clusters.size(); ++i) {
        // A cluster's count c is compared with !=, while geo goes through sameNumbers so that a
        // signed zero or subnormal read differently shows up.
        if (a.clusters[i].c != b.clusters[i].c || !sameNumbers(a.clusters[i].geo, b.clusters[i].geo))
            return "cluster " + std::to_string(i) + " differs";
    }
    for (qsizetype i = 0; i < a.photos.size(); ++i) {
        // The photo's own operator== is used, and geo is then checked again bit by bit, which an
        // equality on doubles alone would miss.
        if (!(a.photos[i] == b.photos[i]) || !sameNumbers(a.photos[i].geo, b.photos[i].geo))
            return "photo " + std::to_string(i) + " differs";
    }
    return {};
}

void expectSameAsTree(const QByteArray& body, const std::string& name)
{
    // The failure message carries the case name, the first difference and at most 300 bytes of the
    // body, so a 1024-deep case stays readable in the log.
    const std::string diff = difference(ArchiveReplyDecoder::decode(body), ArchiveReplyDecoder::decodeJsonTree(body));
    EXPECT_TRUE(diff.empty()) << name << ": " << diff << "\n  body: " << body.left(300).toStdString();
}

QByteArray nested(int depth)
{
    // Builds depth opening brackets followed by as many closing ones; nested(2) is "[[]]". Wrapped
    // as the value of "x" inside the top-level object, nested(1023) reaches 1024 levels and
    // nested(1024) reaches 1025.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// Bodies where simdjson and Qt's parser could part ways: the direct read must give what the
// JSON tree gives, member for member.
TEST(ArchiveReplyDecoder, ReadsTrickyBodiesAsTheJsonTreeDoes)
{
    // Bodies are QByteArray so that cases holding raw bytes, such as "\xFF", or an embedded NUL,
    // keep their exact length. The "NUL after" case passes 14 explicitly so the trailing zero byte
    // is part of the body.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"plain reply", R"({"result":{"clusters":[{"geo":[59.9,30.3,7],"c":12}],"photos":[{"cid":1,"file":"a/b.jpg","year":1900,"year2":1910,"title":"T","dir":"ne","geo":[59.9,30.3]}]}})"},
        {"result twice, last not an object", R"({"result":{"photos":[]},"result":5})"},
        {"message twice, last not text", R"({"message":"a","message":5,"result":{}})"},
        {"message twice, last text", R"({"message":5,"message":"b"})"},
        {"photo keys twice", R"({"result":{"photos":[{"cid":"x","cid":2,"file":"f","year":1,"year2":2,"title":"t","title":3,"geo":[1,2],"geo":[3,4]}]}})"},
        {"lists twice", R"({"result":{"photos":[],"clusters":[{"geo":[1,2],"c":1}],"photos":5,"clusters":[]}})"},
        {"escaped key", R"({"result":{"photos":[{"c\u0069d":3,"file":"f","year":1,"year2":2,"title":"t"}]}})"},
        {"minus zero integer", R"({"result":{"clusters":[{"geo":[-0,1],"c":-0}]}})"},
        {"minus zero double", R"({"result":{"clusters":[{"geo":[-0.0,1],"c":1}]}})"},
        {"zero double", R"({"result":{"clusters":[{"geo":[0.0,0e5],"c":0.0}]}})"},
        {"underflow in geo", R"({"result":{"clusters":[{"geo":[1e-400,1],"c":1}]}})"},
        {"underflow in an ignored key", R"({"x":1e-400,"result":{}})"},
        {"underflow in a text-less message", R"({"message":[1e-400],"result":{}})"},
        {"underflow after a failed photo", R"({"result":{"photos":[{"cid":"x"},{"geo":[2.4e-324]}]}})"},
        {"underflow inside a failed photo", R"({"result":{"photos":[{"geo":[1e-999],"cid":"x"}]}})"},
        {"underflow in a result that is not an object", R"({"result":[1e-400]})"},
        {"underflow in dir", R"({"result":{"photos":[{"cid":1,"file":"f","year":1,"year2":2,"title":"t","dir":[1e-400]}]}})"},
        {"underflow in a replaced value", R"({"result":{"photos":[{"cid":1e-400,"cid":1,"file":"f","year":1,"year2":2,"title":"t"}]}})"},
        {"overflow", R"({"result":{"clusters":[{"geo":[1e400,1],"c":1}]}})"},
        {"smallest subnormal", R"({"result":{"clusters":[{"geo":[4.9e-324,2.5e-324],"c":1}]}})"},
        {"largest double", R"({"result":{"clusters":[{"geo":[1.7976931348623157e308,-1.7976931348623158e308],"c":1}]}})"},
        {"64-bit edges", R"({"result":{"clusters":[{"geo":[9223372036854775807,9223372036854775808],"c":9223372036854775807},{"geo":[1,2],"c":-9223372036854775808}]}})"},
        {"count past 64 bits", R"({"result":{"clusters":[{"geo":[1,2],"c":9223372036854775808}]}})"},
        {"count far past 64 bits", R"({"result":{"clusters":[{"geo":[18446744073709551616,-9223372036854775809],"c":1}]}})"},
        {"whole doubles as integers", R"({"result":{"photos":[{"cid":1e2,"file":"f","year":1900.0,"year2":19.1e2,"title":"t","geo":[5e0,6E+0]}]}})"},
        {"doubles at 2^63", R"({"result":{"photos":[{"cid":9.2233720368547758e18,"file":"f","year":1,"year2":2,"title":"t"},{"cid":-9.2233720368547758e18,"file":"f","year":1,"year2":2,"title":"t"}]}})"},
        {"year past int", R"({"result":{"photos":[{"cid":1,"file":"f","year":2147483648,"year2":2,"title":"t"}]}})"},
        {"fraction", R"({"result":{"photos":[{"cid":1.5,"file":"f","year":1,"year2":2,"title":"t"}]}})"},
        {"many digits", R"({"result":{"clusters":[{"geo":[59.93000000000000000000000000001,123456789012345678901.5],"c":1}]}})"},
        {"escapes in texts", R"({"result":{"photos":[{"cid":1,"file":"a\/b\u0000c.jpg","year":1,"year2":2,"title":"\ud83d\ude00 \"q\" \\ \u00e9","dir":"\u006e"}]}})"},
        {"lone surrogate", R"({"message":"\ud800"})"},
        {"reversed surrogates", R"({"result":{"photos":[{"cid":1,"file":"\udc00\ud800","year":1,"year2":2,"title":"t"}]}})"},
        {"escape Qt lets through", R"({"message":"\x"})"},
        {"raw tab in a text", "{\"message\":\"a\tb\"}"},
        {"non-characters", "{\"message\":\"\xEF\xBF\xBE \xEF\xB7\x90 \xF4\x8F\xBF\xBF\"}"},
        {"not UTF-8", "{\"message\":\"\xFF\"}"},
        {"overlong UTF-8", "{\"message\":\"\xC0\xAF\"}"},
        {"encoded surrogate", "{\"message\":\"\xED\xA0\x80\"}"},
        {"byte order mark", "\xEF\xBB\xBF{\"message\":\"m\"}"},
        {"white space around", " \t\r\n{\"result\":{}} \n"},
        {"garbage after", R"({"result":{}}x)"},
        {"two documents", R"({"result":{}}{"message":"m"})"},
        {"trailing comma", R"({"result":{},})"},
        {"number Qt lets through", R"({"result":{"clusters":[{"geo":[1.,2],"c":1}]}})"},
        {"leading zero", R"({"result":{"clusters":[{"geo":[01,2],"c":1}]}})"},
        {"nested 1024 deep", "{\"x\":" + nested(1023) + ",\"result\":{}}"},
        {"nested 1025 deep", "{\"x\":" + nested(1024) + ",\"result\":{}}"},
        {"empty", ""},
        {"null", "null"},
        {"array", "[]"},
        {"number", "5"},
        {"text", "\"x\""},
        {"NUL after", QByteArray("{\"result\":{}}\0", 14)},
    };
    // Every case runs even after one fails, because EXPECT_TRUE in expectSameAsTree does not stop
    // the test.
    for (const auto& c : cases)
        expectSameAsTree(c.body, c.name);
}

// Every kind of value in every place of a reply, read both ways.
TEST(ArchiveReplyDecoder, ReadsEveryValueInEveryPlaceAsTheJsonTreeDoes)
{
    // 24 values in 12 places make 288 bodies. Several values are not valid in a given slot, such
    // as text where geo expects numbers, so both reads must also agree on how they fail.
    const char* values[] = {
        "1e-400", "0", "-0", "0.0", "-0.0", "1.", "7", "-3", "2.5", "1e19", "9223372036854775808", "123456789012345678901",
        "null", "true", "\"x\"", "\"es\"", "\"\\ud800\"", "[]", "[0.0]", "[1,2]", "[1,\"2\"]", "{}", "{\"a\":1e-400}", "1e400",
    };
    // '@' marks each slot. Some places hold several, so one value fills several keys at once, such
    // as both geo entries and an unknown key "y".
    const char* places[] = {
        R"({"x":@,"result":{}})",
        R"({"message":@,"result":{}})",
        R"({"result":@})",
        R"({"result":{"clusters":@,"photos":@}})",
        R"({"result":{"clusters":[@,{"geo":[1,2],"c":3}]}})",
        R"({"result":{"clusters":[{"geo":@,"c":@}]}})",
        R"({"result":{"clusters":[{"geo":[@,2,@],"c":1,"x":@}]}})",
        R"({"result":{"photos":[{"cid":@,"file":"f","year":1,"year2":2,"title":"t","dir":"n","geo":[1,2]}]}})",
        R"({"result":{"photos":[{"cid":1,"file":@,"year":@,"year2":2,"title":@,"dir":@,"geo":@}]}})",
        R"({"result":{"photos":[{"cid":1,"file":"f","year":1,"year2":@,"title":"t","geo":[@,@],"y":@}]}})",
        R"({"result":{"photos":[{"cid":"bad"},@]}})",
        R"({"result":{"photos":[{"cid":1,"cid":@,"file":"f","year":1,"year2":2,"title":"t"}]}})",
    };
    for (const char* place : places) {
        for (const char* value : values) {
            // replace swaps every '@', so with "7" the pattern "geo":[@,2,@] becomes
            // "geo":[7,2,7].
            const QByteArray body = QByteArray(place).replace("@", value);
            expectSameAsTree(body, std::string(place) + " with " + value);
        }
    }
}

// The same buffer is decoded three times, with a shortened view of it in between. The body must
// end unchanged, and the first and third reads must match.
TEST(ArchiveReplyDecoder, LeavesTheBodyUntouchedAndReadsAgain)
{
    const QByteArray body = R"({"result":{"photos":[{"cid":1,"file":"f","year":1,"year2":2,"title":"t"}]}})";
    const QByteArray copy = body;
    const auto first = ArchiveReplyDecoder::decode(body);
    // first(size - 1) drops the final closing brace, so the view holds unbalanced JSON and must
    // give no envelope at all.
    const auto second = ArchiveReplyDecoder::decode(QByteArrayView(body).first(body.size() - 1));  // cut short
    const auto third = ArchiveReplyDecoder::decode(body);
    EXPECT_EQ(body, copy);
    ASSERT_TRUE(first && third);
    EXPECT_FALSE(second.has_value());
    EXPECT_TRUE(difference(first, third).empty());
    // Checks that the matching reads really found the photo, so that equal empty results cannot
    // pass unnoticed.
    ASSERT_EQ(first->result->photos.size(), 1);
}
