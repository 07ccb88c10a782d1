/*
 * Answers the archive's JSON API. answer checks the "method" and "params" query values and accepts
 * only the photos-by-bounds method, whose params text is parsed into a PhotosQuery. photosByBounds
 * matches the query against the dataset, groups the matches with clusterPhotos, and returns them
 * under "result" as "clusters" and "photos". Every outcome is a JSON object; a refusal is
 * {"message": text}, not an error status.
 */
#include "samplebackend/ArchiveApi.h"

#include <QJsonArray>

namespace samplebackend {

ArchiveApi::ArchiveApi(const Dataset& dataset, ClusteringRules rules) : m_dataset(dataset), m_rules(rules) {}

QJsonObject ArchiveApi::message(const QString& text)
{
    return QJsonObject{{"message", text}};
}

QJsonObject ArchiveApi::answer(const std::optional<QString>& method, const std::optional<QString>& params) const
{
    if (!method || method->isEmpty())
        return message("The \"method\" parameter is missing");
    // An empty method is refused as missing. An empty params text is not: it goes to the parser,
    // which reports its own error.
    if (*method != QLatin1String(photosByBoundsMethod))
        return message(QString("Unknown method \"%1\"").arg(*method));
    if (!params)
        return message("The \"params\" parameter is missing");
    const auto query = PhotosQuery::parse(params->toUtf8());
    if (!query)
        return message(query.error().localizedDescription());
    return photosByBounds(*query);
}

QJsonObject ArchiveApi::photosByBounds(const PhotosQuery& query) const
{
    // Clustering regroups and reorders the matches. Any photos left unclustered come back sorted
    // by cid.
    const auto found = m_dataset.find(query.polygon, query.year, query.year2);
    const ClusteredPhotos grouped = clusterPhotos(found, query.zoom, m_rules);
    QJsonArray clusters;
    for (const PhotoCluster& cluster : grouped.clusters)
        clusters.append(cluster.toJson());
    QJsonArray photos;
    for (const ArchivePhoto* photo : grouped.photos)
        photos.append(photo->toJson());
    return QJsonObject{{"result", QJsonObject{{"clusters", clusters}, {"photos", photos}}}};
}

} // namespace samplebackend
