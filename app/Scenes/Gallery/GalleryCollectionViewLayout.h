#pragma once

#include "app/Scenes/Gallery/GalleryViewModel.h"

#include "kit/CollectionViewLayout.h"
#include "reactive/BehaviorSubject.h"

#include <QString>

#include <chrono>
#include <memory>

namespace app {

// Lays out the gallery: one page per photo the size of the collection view (section 0), a row of
// thumbnails near the bottom that slides so the current page's thumbnail stays centred, and a
// description card of kind "GalleryDescriptionView" over each page. Everything is computed from
// the current size, offset and counts at each question; nothing is cached.
class GalleryCollectionViewLayout final : public kit::CollectionViewLayout {
public:
    enum class DisplayState { detail, hidden };

    static constexpr qreal thumbnailWidth = 40;
    static constexpr qreal thumbnailHeight = 53.3;
    static constexpr qreal spacing = 8;
    static constexpr qreal thumbnailPitch = thumbnailWidth + spacing;
    static constexpr qreal cardHeight = 120;
    static constexpr qreal cardInset = 16;
    static constexpr std::chrono::milliseconds toggleDuration{250};
    // The kind of the description cards, whatever kind is asked for.
    static QString descriptionKind() { return QStringLiteral("GalleryDescriptionView"); }

    explicit GalleryCollectionViewLayout(std::weak_ptr<GalleryCollectionViewLayoutDataSource> dataSource,
                                         QObject* parent = nullptr);
    ~GalleryCollectionViewLayout() override;

    // Every display state entered; first `detail`.
    rx::BehaviorSubject<DisplayState> state() const { return m_state; }
    DisplayState displayState() const { return m_displayState; }
    // Flips between `detail` and `hidden` and moves the cards and thumbnails in a 0.25 s animation.
    void toggleDisplayState();

    QSizeF collectionViewContentSize() const override;
    std::vector<kit::LayoutAttributes> layoutAttributesForElements(const QRectF& rect) const override;
    std::optional<kit::LayoutAttributes> layoutAttributesForItem(const kit::IndexPath& path) const override;
    std::optional<kit::LayoutAttributes> layoutAttributesForSupplementaryView(const QString& kind,
                                                                              const kit::IndexPath& path) const override;
    // Always: the thumbnails follow every scroll step.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const override;

private:
    std::weak_ptr<GalleryCollectionViewLayoutDataSource> m_dataSource;
    rx::BehaviorSubject<DisplayState> m_state;
    DisplayState m_displayState = DisplayState::detail;
};

} // namespace app
