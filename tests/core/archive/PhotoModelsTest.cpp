/*
 * Checks the photo and cluster models and the conversion of archive reply photos into them. It
 * covers direction texts in both directions, equality and hashing, which photos and clusters
 * survive conversion, and how image addresses are built. The address tests cross every base in
 * kBases with every name in kNames. They compare each made URL with QUrl parsing the concatenated
 * text, so any shortcut in building addresses must match plain parsing exactly, including which
 * combinations come out invalid.
 */
#include "core/ClusterItem.h"
#include "core/PhotoItem.h"
#include "core/PhotoItemConversion.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace core;

namespace {

// Bases and file names, plain and not, valid and not.
const char* const kBases[] = {
    "https://archive.example", "http://127.0.0.1:8080", "https://user@archive.example:8443", "https://archive.example/sub/dir",
    "https://archive.example/", "https://[::1]:80", "HTTPS://Archive.Example", "https://archive.example?q=1",
    "https://archive.example/a#f", "https://archive.example/a%20b", "archive.example", "", "file://", "https://ex ample.com",
};
// Names mix ordinary paths with empty text, a lone tab, percent escapes, query and fragment marks,
// dot segments, backslashes and non-ASCII letters; each is appended after "/_p/a/" or "/_p/h/" in
// the tests below.
const char* const kNames[] = {
    "x/y.jpg", "e/5/h/e5hq8mv4bj3r8b2wvs.jpg", "a b.jpg", "a[1]|b.jpg", "%D0%BC.jpg", "%zz.jpg", "%", "a?b=c.jpg", "a#b.jpg",
    "../../etc/passwd", "./a/./b.jpg", "//host/x.jpg", "a\\b.jpg", "a:b@c.jpg", "\u043c\u043e\u0441\u0442.jpg", "", "~user/x_y-z.jpg",
    "a%2Fb.jpg", "\t", "a\u0000b",
};

} // namespace

// Each of the nine directions must write its text and read back from it, so the table fixes the
// exact spelling the archive uses.
TEST(ShotDirection, TextsRoundTripAndAreExact)
{
    const struct { ShotDirection direction; const char* text; } cases[] = {
        {ShotDirection::unknown, "unknown"}, {ShotDirection::north, "n"},      {ShotDirection::northEast, "ne"},
        {ShotDirection::east, "e"},          {ShotDirection::eastSouth, "es"}, {ShotDirection::south, "s"},
        {ShotDirection::southWest, "sw"},    {ShotDirection::west, "w"},       {ShotDirection::northWest, "nw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text(c.direction), c.text);
        EXPECT_EQ(shotDirectionFromText(QString::fromLatin1(c.text)), c.direction);
    }
    // Reading is exact and case-sensitive: "se" (the reverse of "es"), upper case, empty text, a
    // leading space and the spelled-out word all give no value.
    for (const char* other : {"se", "N", "", " n", "north"})
        EXPECT_FALSE(shotDirectionFromText(QString::fromLatin1(other)).has_value()) << other;
}

// Two photos with the same id but different title and years are equal and collapse to one entry in
// both QSet (qHash) and std::unordered_set (std::hash); changing only the id makes them unequal.
TEST(PhotoItem, EqualAndHashedByIdAlone)
{
    PhotoItem a;
    a.id = 5;
    a.title = "One";
    PhotoItem b = a;
    b.title = "Two";
    b.yearFrom = 1900;
    EXPECT_EQ(a, b);
    EXPECT_EQ(QSet<PhotoItem>({a, b}).size(), 1);
    EXPECT_EQ((std::unordered_set<PhotoItem>{a, b}.size()), 1u);
    b.id = 6;
    EXPECT_NE(a, b);
}

// 0.0 and -0.0 compare equal as doubles, so their hashes must also agree or the hash containers
// could keep both; a different first value (4 instead of 3) makes clusters unequal.
TEST(ClusterItem, ZeroSignsAreEqualAndHashAlike)
{
    const ClusterItem a{3, {0.0, 10.0}};
    const ClusterItem b{3, {-0.0, 10.0}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<ClusterItem>{}(a), std::hash<ClusterItem>{}(b));
    EXPECT_NE(a, (ClusterItem{4, {0.0, 10.0}}));
    // A NaN coordinate makes a cluster unequal even to itself, following double comparison.
    const ClusterItem nan{1, {std::nan(""), 0}};
    EXPECT_FALSE(nan == nan);
}

// Of four otherwise identical photos with three, two, one and no geo numbers, only the one with
// exactly two survives; a third number is not trimmed away. The file name follows the base after
// "/_p/a/" for the full image and "/_p/h/" for the thumbnail.
TEST(PhotoItemConversion, KeepsExactlyTwoGeoNumbersAndFormsAddresses)
{
    PhotosResponseData::Photo photo;
    photo.cid = 42;
    photo.file = "x/y.jpg";
    photo.year = 1900;
    photo.year2 = 1920;
    photo.title = "Bridge";
    photo.dir = ShotDirection::west;
    photo.geo = {59.9, 30.3};

    auto three = photo;
    three.geo = {59.9, 30.3, 0};
    auto one = photo;
    one.geo = {59.9};
    auto none = photo;
    none.geo = {};

    const auto items = photoItems({three, photo, one, none}, QStringLiteral("http://archive.test"));
    ASSERT_EQ(items.size(), 1);
    const PhotoItem& item = items[0];
    EXPECT_EQ(item.id, 42);
    EXPECT_EQ(item.location, (Coordinate2D{59.9, 30.3}));
    EXPECT_EQ(item.direction, ShotDirection::west);
    EXPECT_EQ(item.file.toString(), "http://archive.test/_p/a/x/y.jpg");
    EXPECT_EQ(item.thumb.toString(), "http://archive.test/_p/h/x/y.jpg");
    EXPECT_EQ(item.title, "Bridge");
    EXPECT_EQ(item.yearFrom, 1900);
    EXPECT_EQ(item.yearTo, 1920);
}

// A converted photo keeps its file name and makes its addresses when asked: the same URLs as
// reading the whole texts gives, and photos whose addresses are not valid URLs are dropped as
// before. Copies (as lists of photos travel between threads) give the same addresses.
TEST(PhotoItemConversion, AddressesAreTheWholeTextsWhenAsked)
{
    PhotosResponseData::Photo photo;
    photo.cid = 7;
    photo.year = 1900;
    photo.year2 = 1901;
    photo.title = "t";
    photo.geo = {1, 2};
    for (const char* base : kBases) {
        for (const char* name : kNames) {
            SCOPED_TRACE(std::string(base) + " + " + name);
            photo.file = QString::fromUtf8(name);
            // The expected URLs come from parsing base, fixed path and name as one text; a photo
            // must be produced exactly when both of these are valid.
            const QUrl full(QString::fromUtf8(base) + "/_p/a/" + photo.file);
            const QUrl preview(QString::fromUtf8(base) + "/_p/h/" + photo.file);
            const auto item = makePhotoItem(photo, QString::fromUtf8(base));
            ASSERT_EQ(item.has_value(), full.isValid() && preview.isValid());
            if (!item)
                continue;
            // The copy must yield the same addresses as the original item.
            const PhotoItem copy = *item;
            // Comparing both string forms as well as QUrl equality catches differences in how
            // parts of the address are encoded.
            for (const auto& [made, parsed] : {std::pair{item->file.url(), full}, std::pair{item->thumb.url(), preview},
                                               std::pair{copy.file.url(), full}, std::pair{QUrl(copy.thumb), preview}}) {
                EXPECT_EQ(made, parsed);
                EXPECT_TRUE(made.isValid());
                EXPECT_EQ(made.toString(QUrl::FullyEncoded), parsed.toString(QUrl::FullyEncoded));
                EXPECT_EQ(made.toString(), parsed.toString());
            }
            EXPECT_EQ(item->file.toString(QUrl::FullyEncoded), full.toString(QUrl::FullyEncoded));
            // item->file compares directly against a QUrl and must match the full address, never
            // the preview.
            EXPECT_TRUE(item->file == full);
            EXPECT_FALSE(item->file == preview);
            EXPECT_FALSE(item->file.isEmpty());
        }
    }
}

// Unlike photos, which need exactly two numbers, a cluster keeps the first two of three geo
// numbers with its count 7, while a single number yields no cluster.
TEST(PhotoItemConversion, ClustersNeedTwoGeoNumbers)
{
    EXPECT_EQ(makeClusterItem({{1.5, 2.5, 9}, 7}), (ClusterItem{7, {1.5, 2.5}}));
    EXPECT_FALSE(makeClusterItem({{1.5}, 7}).has_value());
}

TEST(ShotDirection, Utf8TextsReadAsTheOthers)
{
    // The std::string_view overload must agree with the QString one for every text, valid or not;
    // "n\0" as a C string ends at the NUL, so both read it as "n".
    for (const char* text : {"unknown", "n", "ne", "e", "es", "s", "sw", "w", "nw", "se", "N", "", " n", "north", "n\0"}) {
        EXPECT_EQ(shotDirectionFromText(std::string_view(text)), shotDirectionFromText(QString::fromLatin1(text))) << text;
    }
}

// The image addresses are made after a once-parsed base where the name allows it; they must be
// the addresses that reading the whole text gives, for every base and name.
TEST(ImageAddresses, AreTheAddressesOfTheWholeText)
{
    // The base is given to ImageAddresses once and reused for every name; both(), full() and
    // preview() must each give what parsing the whole text gives, including the same validity.
    for (const char* base : kBases) {
        const core::ImageAddresses addresses{QString::fromUtf8(base)};
        for (const char* name : kNames) {
            const QString file = QString::fromUtf8(name);
            SCOPED_TRACE(std::string(base) + " + " + name);
            const auto both = addresses.both(file);
            const QUrl full(QString::fromUtf8(base) + "/_p/a/" + file);
            const QUrl preview(QString::fromUtf8(base) + "/_p/h/" + file);
            for (const auto& [made, parsed] : {std::pair{both.full, full}, std::pair{both.preview, preview},
                                               std::pair{addresses.full(file), full}, std::pair{addresses.preview(file), preview}}) {
                EXPECT_EQ(made, parsed);
                EXPECT_EQ(made.isValid(), parsed.isValid());
                EXPECT_EQ(made.toString(QUrl::FullyEncoded), parsed.toString(QUrl::FullyEncoded));
                EXPECT_EQ(made.toString(), parsed.toString());
            }
        }
    }
}
