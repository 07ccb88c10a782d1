#pragma once

#include "kit/CollectionViewDelegate.h"

#include <QMarginsF>
#include <QSizeF>

#include <optional>

namespace kit {

class CollectionViewLayout;

// What a flow layout asks the collection view's delegate; an answer left out (nullopt, the
// default) takes the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<QSizeF> sizeForItem(CollectionView*, CollectionViewLayout*, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<QMarginsF> insetForSection(CollectionView*, CollectionViewLayout*, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<qreal> minimumLineSpacing(CollectionView*, CollectionViewLayout*, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<qreal> minimumInteritemSpacing(CollectionView*, CollectionViewLayout*, int /*section*/)
    {
        return std::nullopt;
    }
};

} // namespace kit
