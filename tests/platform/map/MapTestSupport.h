#pragma once

#include "map/Style.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonValue>
#include <QPoint>

#include <memory>
#include <string>

namespace maptest {

// The colours of the built-in style.
inline const QColor kLand(0xf1, 0xee, 0xe6);
inline const QColor kSea(0xa9, 0xcb, 0xd9);

// The built-in style with its data loaded; fails the test when it cannot be loaded.
std::shared_ptr<const map::Style> builtinStyle();

// Whether the pixel is within a few steps of `expected` in every channel.
bool near(QColor actual, QColor expected, int tolerance = 6);

std::string describe(QColor colour);

// A feature of `kind` without geometry, with the properties of a JSON object's text and an id,
// for evaluating style expressions.
map::Feature feature(map::Feature::Kind kind, const char* properties, QJsonValue id = QJsonValue::Undefined);

// An image of one colour, encoded in `format` (a tile as a server sends it).
QByteArray encodedImage(QColor colour, QSize size = {256, 256}, const char* format = "PNG");

} // namespace maptest
