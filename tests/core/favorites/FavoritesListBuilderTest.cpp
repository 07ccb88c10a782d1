/*
 * Tests FavoritesListBuilder against two references: QUrl's own tolerant parsing of each address
 * text, and a fresh builder's output for the same records. The first test feeds every text once as
 * a record's file and once as its preview. The second replays a series of changes through one
 * reused builder and compares every field after each step.
 */
#include "StoreFixture.h"

#include "core/FavoritesListBuilder.h"

using namespace core;

namespace {

// Every field, since photos compare by id alone.
void expectSamePhotos(const QList<Photo>& actual, const QList<Photo>& expected)
{
    // Sizes are asserted first, so the indexed loop below never runs past either list.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        const Photo& a = actual[i];
        const Photo& e = expected[i];
        EXPECT_EQ(a.id, e.id);
        EXPECT_EQ(a.location, e.location);
        EXPECT_EQ(a.direction, e.direction);
        EXPECT_EQ(a.file, e.file);
        // The fully encoded text is compared as well as the QUrl, so a difference in escaping
        // shows in the failure message.
        EXPECT_EQ(a.file.toString(QUrl::FullyEncoded), e.file.toString(QUrl::FullyEncoded));
        EXPECT_EQ(a.thumb, e.thumb);
        EXPECT_EQ(a.thumb.toString(QUrl::FullyEncoded), e.thumb.toString(QUrl::FullyEncoded));
        EXPECT_EQ(a.title, e.title);
        EXPECT_EQ(a.yearFrom, e.yearFrom);
        EXPECT_EQ(a.yearTo, e.yearTo);
    }
}

class FavoritesListBuilderTest : public StoreFixture {};

} // namespace

// The builder reads addresses that start like the one before without parsing that start again;
// whatever the text, the address must be the one that parsing the whole text gives (tolerantly,
// as the photo models make addresses from archive file names).
TEST_F(FavoritesListBuilderTest, AddressesAreThoseOfTheWholeTextParsed)
{
    // The texts cover hosts and schemes in other letter case, ports, user info, queries and
    // fragments, escapes, blanks, IP and international hosts, malformed schemes, a relative text
    // and the empty text.
    const char* texts[] = {
        "https://archive.example/_p/a/x/1.jpg",
        "https://archive.example/_p/a/d/12/34.jpg",
        "https://archive.example//double/slash.jpg",
        "https://archive.example/./a/../b~c_d-e.jpg",
        "https://archive.example/",
        "https://archive.example",
        "https://ARCHIVE.example/x.jpg",
        "https://archive.example/x.jpg",
        "HTTPS://archive.example/x.jpg",
        "https://archive.example:443/x.jpg",
        "https://archive.example:/x.jpg",
        "https://user:pw@archive.example/x.jpg",
        "https://archive.example/x.jpg?size=1&q=a%26b#frag",
        "https://archive.example/x.jpg#",
        "https://archive.example/%D0%BC%20a.jpg",
        "https://archive.example/%41.jpg",
        "https://archive.example/a b.jpg",
        "https://host?q/x.jpg",
        "https://host#f/x.jpg",
        "https://host/x.jpg",
        "https://[::1]:8080/x.jpg",
        "https://пример.example/x.jpg",
        "https://xn--e1afmkfd.example/x.jpg",
        "http://127.0.0.1:8080/_p/a/x.jpg",
        "file:///tmp/x.jpg",
        "x:?q=://h/p",
        "a+b.c-d://host/p",
        "1a://host/p",
        "a/b://host/p",
        "://host/p",
        "https://exa mple.com/x.jpg",
        "http://exa mple.com/%zz",
        "x/4.jpg",
        "",
    };
    QList<RealmPhoto> records;
    for (const char* text : texts) {
        // Ids run 1, 2, 3 and so on in the order the records are added. Odd ids carry the text as
        // file and even ids as preview, so the first text goes to ids 1 and 2.
        RealmPhoto asFile = record(records.size() + 1);
        asFile.file = QString::fromUtf8(text);
        records.append(asFile);
        RealmPhoto asPreview = record(records.size() + 1);
        asPreview.preview = QString::fromUtf8(text);
        records.append(asPreview);
    }
    const QList<Photo> photos = FavoritesListBuilder().build(records);

    qsizetype next = 0;
    for (const RealmPhoto& r : records) {
        // The parity of the cid tells which field carries the text under test.
        const QString text = r.cid % 2 ? r.file : r.preview;
        SCOPED_TRACE(text.toStdString());
        const QUrl parsed(text, QUrl::TolerantMode);
        // A text that QUrl rejects or reads as relative must give no photo, so the next photo, if
        // there is one, must belong to a later record.
        if (!parsed.isValid() || parsed.isRelative()) {
            EXPECT_TRUE(next == photos.size() || photos[next].id != r.cid);
            continue;
        }
        // Photos come in record order, so `next` walks them alongside the accepted records, and
        // the check after the loop shows that none is left over.
        ASSERT_LT(next, photos.size());
        const Photo& p = photos[next++];
        ASSERT_EQ(p.id, r.cid);
        const QUrl& read = r.cid % 2 ? p.file : p.thumb;
        EXPECT_TRUE(read.isValid());
        EXPECT_EQ(read, parsed);
        EXPECT_EQ(read.toString(QUrl::FullyEncoded), parsed.toString(QUrl::FullyEncoded));
        EXPECT_EQ(read.toString(), parsed.toString());
        EXPECT_EQ(read.host(), parsed.host());
        EXPECT_EQ(read.path(), parsed.path());
    }
    EXPECT_EQ(next, photos.size());
}

// A rebuild takes photos over from the last one only for records that are the same in every
// field; a changed record (same key) gives its new photo, or none, and the order is the store's.
TEST_F(FavoritesListBuilderTest, RebuildMatchesAFreshBuildAfterChanges)
{
    RealmDatabase database;
    // Record 3 has direction "se", which the builder leaves out; a later step makes it readable by
    // setting "n".
    RealmPhoto skipped = record(3, "skipped", "se");
    ASSERT_TRUE(database.add(QList<RealmPhoto>{record(1), record(2), skipped, record(4), record(5), record(6)}).has_value());
    auto stored = database.objects<RealmPhoto>();
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 6);

    FavoritesListBuilder builder;
    // The first build fills the reused builder. Each later step checks a rebuild from that state
    // against a builder that starts empty.
    expectSamePhotos(builder.build(*stored), FavoritesListBuilder().build(*stored));

    struct Step {
        const char* name;
        std::function<void(QList<RealmPhoto>&)> change;
    };
    const Step steps[] = {
        {"unchanged", [](QList<RealmPhoto>&) {}},
        {"address changed", [](QList<RealmPhoto>& r) { r[1].file = baseAddress + "/_p/a/other.jpg"; }},
        {"title, place and years changed",
         [](QList<RealmPhoto>& r) {
             r[0].title = "Renamed";
             r[0].lat = -0.0;
             r[3].year2 = 1999;
         }},
        {"skipped record made readable", [](QList<RealmPhoto>& r) { r[2].direction = "n"; }},
        {"record made unreadable", [](QList<RealmPhoto>& r) { r[4].preview = "x/5.jpg"; }},
        {"records removed", [](QList<RealmPhoto>& r) { r.remove(1, 2); }},
        {"record added", [&](QList<RealmPhoto>& r) {
             // The new record is written to the store and read back, so the appended copy is the
             // stored one.
             ASSERT_TRUE(database.add(record(7, "new")).has_value());
             auto all = database.objects<RealmPhoto>();
             ASSERT_TRUE(all.has_value());
             r.append(all->last());
         }},
        {"same fields in another order", [](QList<RealmPhoto>& r) { std::swap(r.first(), r.last()); }},
        {"everything gone", [](QList<RealmPhoto>& r) { r.clear(); }},
        {"everything back", [&](QList<RealmPhoto>& r) { r = *stored; }},
    };
    QList<RealmPhoto> records = *stored;
    // Steps are cumulative: each one changes the records as the step before left them.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(records);
        expectSamePhotos(builder.build(records), FavoritesListBuilder().build(records));
    }
}
