/*
 * Builds the gallery's description card: a dark rounded panel holding a years label, a title label
 * and a row of a location icon and an underlined coordinates link. setPhoto stores the photo, and
 * refresh writes the texts, rebinds the link and requests layout. layoutSubviews then sizes the
 * panel to its texts and pins it to the card's bottom-left corner. The link keeps its own copy of
 * the photo and reads toOpenPhoto only when tapped. The constructor must run addSubviews before
 * style, since style uses the address row that addressStackView creates.
 */
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"

#include "ui/Colors.h"
#include "ui/Components/LinkLabel.h"
#include "ui/Fonts.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/TextMeasurement.h"
#include "kit/ViewSupport.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr qreal kTitleFontSize = 16;
constexpr qreal kTextFontSize = 12;
constexpr qreal kLocationSymbolSize = 10;
constexpr qreal kAddressStackSpacing = 4;

QFont regular(qreal size) { return kit::fontWithSize(ui::Fonts::regular(), size); }

// The height `view` takes at `width`.
qreal heightAt(const QWidget* view, qreal width)
{
    // A hidden view takes no height, but layoutSubviews still adds the spacings around it.
    if (view->isHidden())
        return 0;
    // heightForWidth takes an int, so the width is floored: a width of 180.6 asks for the height
    // at 180.
    return view->hasHeightForWidth() ? view->heightForWidth(int(std::floor(width))) : view->sizeHint().height();
}

} // namespace

GalleryDescriptionView::GalleryDescriptionView(QWidget* parent)
    : kit::CollectionReusableView(parent)
    , m_contentView(new kit::View(this))
    , m_titleLabel(new kit::Label(m_contentView))
    , m_subtitleLabel(new kit::Label(m_contentView))
    , m_locationImageView(new kit::ImageView(
          kit::Image::systemSymbol(QStringLiteral("location.fill"), kLocationSymbolSize, kit::SymbolWeight::light)))
    , m_addressLabel(new ui::LinkLabel({}))
{
    addSubviews();
    style();
}

GalleryDescriptionView::~GalleryDescriptionView() = default;

kit::StackView* GalleryDescriptionView::addressStackView()
{
    if (!m_addressStackView) {
        m_addressStackView = new kit::StackView(Qt::Horizontal, m_contentView);
        m_addressStackView->addArrangedSubview(m_locationImageView);
        m_addressStackView->addArrangedSubview(m_addressLabel);
    }
    return m_addressStackView;
}

void GalleryDescriptionView::addSubviews()
{
    // The panel sits in the bottom-left corner, as tall as its texts and at most as wide as the
    // card; layoutSubviews() places it and its texts.
    addressStackView();
}

void GalleryDescriptionView::style()
{
    m_contentView->setBackgroundColor(ui::Colors::nearBlack());
    m_contentView->setClipsToBounds(true);
    m_contentView->setCornerRadius(kCornerRadius);

    m_titleLabel->setFont(regular(kTitleFontSize));
    m_titleLabel->setTextColor(Qt::white);
    // Both casts give the list one element type; the link label is styled here as a plain label.
    for (kit::Label* label : {static_cast<kit::Label*>(m_subtitleLabel), static_cast<kit::Label*>(m_addressLabel)}) {
        label->setFont(regular(kTextFontSize));
        label->setTextColor(Qt::white);
        label->setNumberOfLines(0);
    }

    m_addressStackView->setSpacing(kAddressStackSpacing);
    m_addressStackView->setAlignment(kit::StackAlignment::center);
    m_locationImageView->setTintColor(ui::Colors::red());
}

void GalleryDescriptionView::layoutSubviews()
{
    const qreal inset = kHorizontalInset;
    // Each sizeHint width is the text's unwrapped width, and the widest sets the panel: widths 40,
    // 180 and 150 give 180, and a panel 212 wide on a card 300 wide.
    const qreal natural = std::max({m_titleLabel->sizeHint().width(), m_subtitleLabel->sizeHint().width(),
                                    m_addressStackView->sizeHint().width()});
    // On a card only 150 wide the panel is 150 and the texts get 118, so heightAt measures them
    // wrapped.
    const qreal panelWidth = std::min(qreal(width()), natural + 2 * inset);
    // Clamped so that a card narrower than both insets gives the texts zero width, not a negative
    // one.
    const qreal inner = std::max<qreal>(0, panelWidth - 2 * inset);

    const qreal titleHeight = heightAt(m_titleLabel, inner);
    const qreal subtitleHeight = heightAt(m_subtitleLabel, inner);
    const qreal addressHeight = heightAt(m_addressStackView, inner);
    // Title 20, subtitle 30 and address 16 high give 8 + 20 + 4 + 30 + 8 + 16 + 8 = 94.
    const qreal panelHeight = kVerticalInset + titleHeight + kTitleSpacing + subtitleHeight + kAddressSpacing
        + addressHeight + kVerticalInset;

    // The panel's top is height() - panelHeight, so it grows upward from the bottom edge; the
    // frames below are in the panel's own coordinates.
    kit::setFrame(m_contentView, QRectF(0, height() - panelHeight, panelWidth, panelHeight));
    qreal y = kVerticalInset;
    kit::setFrame(m_titleLabel, QRectF(inset, y, inner, titleHeight));
    y += titleHeight + kTitleSpacing;
    kit::setFrame(m_subtitleLabel, QRectF(inset, y, inner, subtitleHeight));
    y += subtitleHeight + kAddressSpacing;
    // The coordinates row keeps its own width when a longer title makes the panel wider, so the
    // icon is not stretched across the difference.
    const qreal addressWidth = std::min<qreal>(inner, m_addressStackView->sizeHint().width());
    kit::setFrame(m_addressStackView, QRectF(inset, y, addressWidth, addressHeight));
}

void GalleryDescriptionView::setPhoto(std::optional<core::Photo> photo)
{
    m_photo = std::move(photo);
    refresh();
}

void GalleryDescriptionView::setToOpenPhoto(OpenPhoto toOpenPhoto)
{
    m_toOpenPhoto = std::move(toOpenPhoto);
}

QString GalleryDescriptionView::yearsText(const core::Photo& photo)
{
    if (photo.yearFrom == photo.yearTo)
        return QString::asprintf("%d", photo.yearFrom);
    return QString::asprintf("%d-%d", photo.yearFrom, photo.yearTo);
}

QString GalleryDescriptionView::coordinatesText(const core::Photo& photo)
{
    return QString::asprintf("%f, %f", photo.location.latitude, photo.location.longitude);
}

void GalleryDescriptionView::refresh()
{
    // Without a photo the labels and the link keep what they showed; prepareForReuse clears the
    // texts itself.
    if (!m_photo)
        return;
    // A copy, so the link's closure keeps this photo even after another one is set.
    const core::Photo photo = *m_photo;
    m_titleLabel->setText(yearsText(photo));
    m_subtitleLabel->setText(photo.title);

    const QString coordinates = coordinatesText(photo);
    m_addressLabel->setAttributedText(kit::AttributedString(
        coordinates, {.font = regular(kTextFontSize), .color = QColor(Qt::white), .underline = true}));
    // The QPointer makes a tap after the view is destroyed do nothing; toOpenPhoto is read at tap
    // time, so a later setToOpenPhoto reaches an existing link.
    const QPointer<GalleryDescriptionView> weak(this);
    m_addressLabel->setLinks({std::make_shared<ui::LinkLabel::LocalLink>(coordinates, [weak, photo] {
        if (weak && weak->m_toOpenPhoto)
            weak->m_toOpenPhoto(photo);
    })});
    // New texts change the panel's size, and only layoutSubviews computes it.
    setNeedsLayout();
}

void GalleryDescriptionView::prepareForReuse()
{
    kit::CollectionReusableView::prepareForReuse();
    // With no photo, refresh returns early, so the texts are emptied by hand below.
    setPhoto(std::nullopt);
    m_titleLabel->setText(QString());
    m_subtitleLabel->setText(QString());
    m_addressLabel->setAttributedText(std::nullopt);
    setNeedsLayout();
}

} // namespace app
