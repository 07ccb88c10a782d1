#pragma once

#include "StyleWarnings.h"

#include "map/Style.h"

#include <QJsonArray>
#include <QJsonObject>

namespace map::detail {

// The parts of a style document, read into `style`; what is left out goes to `warnings`.
void readSources(const QJsonObject& sources, Style& style, StyleWarnings& warnings);
// Reads the layers after the sources, which they refer to.
void readLayers(const QJsonArray& layers, Style& style, StyleWarnings& warnings);

} // namespace map::detail
