#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <vector>

namespace map {

// A piece of an attribution as shown: its text, and the address it links to (none: plain text).
struct AttributionRun {
    QString text;
    QUrl link;

    friend bool operator==(const AttributionRun&, const AttributionRun&) = default;
};

// Reads the HTML snippet of a source's attribution ("<a href=...>&copy; Someone</a>") as text
// and links, never as markup: an <a> element with an http(s) href becomes a link, every other
// tag is dropped (script and style elements with their content), character references are
// decoded, and white space folds to single spaces. Adjacent runs of one link are joined.
std::vector<AttributionRun> parseAttribution(QStringView html);

} // namespace map
