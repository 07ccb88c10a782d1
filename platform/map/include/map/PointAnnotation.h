#pragma once

#include "kit/Image.h"
#include "map/LatLng.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace map {

// A marker at a coordinate, drawn as its image centred on the coordinate.
struct PointAnnotation {
    // Answers whether it handled the tap; false passes the tap on to the annotation below.
    using TapHandler = std::function<bool(const PointAnnotation&)>;

    QString id;
    LatLng coordinate;
    // The image and the name it is registered under. Images are converted for drawing once
    // per image object: sharing one kit::Image among many annotations is cheap.
    QString imageName;
    kit::Image image;
    bool isSelected = false;
    bool isDraggable = false;
    QJsonObject customData;
    TapHandler tapHandler;
};

} // namespace map
