#pragma once

#include "places/PlaceSearch.h"

#include <QList>
#include <QString>

#include <memory>

// A place search that records each call and answers only when the test says so.
class FakePlaceSearch final : public places::PlaceSearch {
public:
    struct Call {
        QString text; // the input, or the place id of a details call
        QString sessionToken;
        std::shared_ptr<http::RequestHandle> handle;
        base::Completion<QList<places::Prediction>> predictions;
        base::Completion<places::Place> place;
    };

    std::shared_ptr<http::RequestHandle> autocomplete(const QString& input, const QString& sessionToken,
                                                      base::Completion<QList<places::Prediction>> completion) override;
    std::shared_ptr<http::RequestHandle> details(const QString& placeId, const QString& sessionToken,
                                                 base::Completion<places::Place> completion) override;

    QList<std::shared_ptr<Call>> autocompleteCalls;
    QList<std::shared_ptr<Call>> detailsCalls;
};
