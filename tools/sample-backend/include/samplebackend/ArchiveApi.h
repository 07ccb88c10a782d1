#pragma once

#include "samplebackend/Clustering.h"
#include "samplebackend/Dataset.h"
#include "samplebackend/PhotosQuery.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace samplebackend {

// The archive's JSON API without the transport: a method name and a params text in,
// the reply envelope out. Success is {"result":{"clusters":[...],"photos":[...]}};
// every malformed request gets {"message":"<what is wrong>"}.
class ArchiveApi {
public:
    static constexpr const char* photosByBoundsMethod = "photo.getByBounds";

    explicit ArchiveApi(const Dataset& dataset, ClusteringRules rules = {});

    // `method` and `params` are the decoded query items, absent when not given.
    QJsonObject answer(const std::optional<QString>& method, const std::optional<QString>& params) const;

    QJsonObject photosByBounds(const PhotosQuery& query) const;

    static QJsonObject message(const QString& text);

private:
    const Dataset& m_dataset;
    ClusteringRules m_rules;
};

} // namespace samplebackend
