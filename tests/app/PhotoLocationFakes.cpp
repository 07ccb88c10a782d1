/*
 * Fakes that record how the map code uses them. RecordingMarkers logs each image request as a kind
 * and id, then returns a 19-pixel antialiased disc in a fixed colour; its keys are the photo id or
 * cluster count as text. RecordingDelegate logs each picked photo id, then runs the optional
 * callback.
 */
#include "PhotoLocationFakes.h"

#include <QImage>
#include <QPainter>

namespace apptest {

namespace {

kit::Image disc(const QColor& fill)
{
    // Transparent corners around the filled circle.
    QImage bitmap(19, 19, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, 19, 19));
    painter.end();
    return kit::Image(bitmap);
}

} // namespace

const QColor& RecordingMarkers::colouredFill()
{
    // A function-local static, so every call returns a reference to the same colour.
    static const QColor colour(0xd4, 0x34, 0x33);
    return colour;
}

const QColor& RecordingMarkers::inactiveFill()
{
    static const QColor colour(0xaa, 0xaa, 0xaa);
    return colour;
}

QString RecordingMarkers::markerKey(const core::Photo& photo) const { return QString::number(photo.id); }

kit::Image RecordingMarkers::photoMarkerImage(const core::Photo& photo)
{
    calls.push_back({Kind::coloured, photo.id});
    return disc(colouredFill());
}

kit::Image RecordingMarkers::inactivePhotoMarkerImage(const core::Photo& photo)
{
    calls.push_back({Kind::inactive, photo.id});
    return disc(inactiveFill());
}

QString RecordingMarkers::clusterMarkerKey(const core::Cluster& cluster) const { return QString::number(cluster.count); }

kit::Image RecordingMarkers::clusterMarkerImage(const core::Cluster& cluster)
{
    // A cluster's count is stored in the photoId field.
    calls.push_back({Kind::cluster, cluster.count});
    return disc(Qt::black);
}

void RecordingDelegate::didSelectPhoto(const core::Photo& photo)
{
    picked.push_back(photo.id);
    // Runs after the id is stored, so the callback already sees it in `picked`.
    if (onPick)
        onPick();
}

} // namespace apptest
