#pragma once

#include "map/StyleProperty.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace map {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Bevel, Round, Miter };
enum class SymbolPlacement { Point, Line, LineCenter };
enum class TextAnchor { Center, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
enum class TextTransform { None, Uppercase, Lowercase };

// The paint properties this map reads, each named after its style property ("line-width" is
// lineWidth) with the style format's default. Only those of the layer's type are set; the rest
// keep their defaults. Lengths are in points, opacities from 0 to 1.
struct StylePaint {
    StyleProperty<QColor> backgroundColor{QColor(Qt::black)};
    StyleProperty<double> backgroundOpacity{1.0};

    StyleProperty<QColor> fillColor{QColor(Qt::black)};
    StyleProperty<double> fillOpacity{1.0};
    // Absent: no outline is drawn.
    std::optional<StyleProperty<QColor>> fillOutlineColor;

    StyleProperty<QColor> lineColor{QColor(Qt::black)};
    StyleProperty<double> lineOpacity{1.0};
    StyleProperty<double> lineWidth{1.0};
    // The gap of a line drawn as two lines on either side of the geometry (0: one line), and the
    // line's offset to the right of its direction.
    StyleProperty<double> lineGapWidth{0.0};
    StyleProperty<double> lineOffset{0.0};
    // Dash and gap lengths in line widths; empty: solid.
    StyleProperty<QList<double>> lineDasharray;

    StyleProperty<QColor> circleColor{QColor(Qt::black)};
    StyleProperty<double> circleRadius{5.0};
    StyleProperty<double> circleOpacity{1.0};
    StyleProperty<QColor> circleStrokeColor{QColor(Qt::black)};
    StyleProperty<double> circleStrokeWidth{0.0};
    StyleProperty<double> circleStrokeOpacity{1.0};

    StyleProperty<double> rasterOpacity{1.0};

    StyleProperty<QColor> textColor{QColor(Qt::black)};
    StyleProperty<double> textOpacity{1.0};
    StyleProperty<QColor> textHaloColor{QColor(Qt::transparent)};
    StyleProperty<double> textHaloWidth{0.0};
    StyleProperty<double> iconOpacity{1.0};
};

// The layout properties this map reads (besides "visibility", which is StyleLayer::visible).
struct StyleLayout {
    StyleProperty<LineCap> lineCap{LineCap::Butt};
    StyleProperty<LineJoin> lineJoin{LineJoin::Miter};

    StyleProperty<SymbolPlacement> symbolPlacement{SymbolPlacement::Point};
    // Between labels along a line, in points.
    StyleProperty<double> symbolSpacing{250.0};
    // Absent: labels are placed in the order of their features.
    std::optional<StyleProperty<double>> symbolSortKey;
    // The text with "{key}" tokens, "format" and the like already turned into plain text.
    StyleProperty<QString> textField;
    // Font names, read only for a hint of weight and slant (see TextFontHint).
    StyleProperty<QStringList> textFont{QStringList{QStringLiteral("Open Sans Regular"),
                                                    QStringLiteral("Arial Unicode MS Regular")}};
    StyleProperty<double> textSize{16.0};
    // In ems.
    StyleProperty<double> textMaxWidth{10.0};
    StyleProperty<double> textLetterSpacing{0.0};
    StyleProperty<TextAnchor> textAnchor{TextAnchor::Center};
    // In ems, right and down.
    StyleProperty<QPointF> textOffset{QPointF(0, 0)};
    StyleProperty<TextTransform> textTransform{TextTransform::None};
    StyleProperty<bool> textAllowOverlap{false};
    StyleProperty<bool> textIgnorePlacement{false};
    // The sprite image's name; empty: none.
    StyleProperty<QString> iconImage;
    StyleProperty<double> iconSize{1.0};
};

} // namespace map
