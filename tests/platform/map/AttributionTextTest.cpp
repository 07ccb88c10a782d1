/*
 * Checks that map::parseAttribution turns an HTML-like attribution string into runs of plain text,
 * each with an optional link, by running a table of named inputs through it. On a mismatch the
 * row's name is printed together with the runs it actually produced.
 */
#include "map/AttributionText.h"

#include <gtest/gtest.h>

using map::AttributionRun;

namespace {

std::string describe(const std::vector<AttributionRun>& runs)
{
    std::string text;
    for (const auto& run : runs)
        text += "[" + run.text.toStdString() + (run.link.isEmpty() ? "" : " -> " + run.link.toString().toStdString()) + "]";
    return text;
}

} // namespace

TEST(AttributionTextTest, ReadsTextAndLinksNeverMarkup)
{
    const QUrl osm(QStringLiteral("https://www.openstreetmap.org/copyright"));
    // Each row expects the exact list of runs. Neighbouring pieces without a link come back as one
    // run: in 'Click F', two refused links and the space between them form a single unlinked run.
    // An empty input yields no runs at all.
    const struct {
        const char* name;
        const char* html;
        std::vector<AttributionRun> expected;
    } rows[] = {
        {"plain text", "Natural Earth", {{"Natural Earth", {}}}},
        {"a link among text",
         R"h(&copy; <a href="https://www.openstreetmap.org/copyright" target="_blank">OpenStreetMap</a> contributors)h",
         {{"\u00a9 ", {}}, {"OpenStreetMap", osm}, {" contributors", {}}}},
        {"single quotes, upper case, an encoded ampersand",
         R"h(<A HREF='https://example.org/a?b=1&amp;c=2'>Tiles</A>)h",
         {{"Tiles", QUrl(QStringLiteral("https://example.org/a?b=1&c=2"))}}},
        {"a bare href", R"h(<a href=https://example.org/x>X</a>)h", {{"X", QUrl(QStringLiteral("https://example.org/x"))}}},
        {"no link but http(s)", R"h(<a href="javascript:alert(1)">Click</a> <a href="file:///etc/passwd">F</a>)h",
         {{"Click F", {}}}},
        {"other tags dropped, their text kept", R"h(<b>Bold</b> <img src=x onerror=alert(1)><span style="x">Span</span>)h",
         {{"Bold Span", {}}}},
        {"script and style dropped with their content", R"h(A<script>alert("<b>x</b>")</script>B<style>p{}</style>C)h",
         {{"ABC", {}}}},
        {"a lone angle bracket is text", "a < b > c", {{"a < b > c", {}}}},
        {"an unclosed tag is text", "x <a href=\"https://e.org", {{"x <a href=\"https://e.org", {}}}},
        {"numeric and unknown references", "&#169; &#xA9; &bogus; &#0; &", {{"\u00a9 \u00a9 &bogus; &#0; &", {}}}},
        {"white space folds", "  one\n\t two  <br> three ", {{"one two three", {}}}},
        {"a link left open ends with the text", R"h(<a href="https://e.org/">E)h", {{"E", QUrl(QStringLiteral("https://e.org/"))}}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        const auto runs = map::parseAttribution(QString::fromUtf8(row.html));
        EXPECT_EQ(runs, row.expected) << row.name << ": " << describe(runs);
    }
}
