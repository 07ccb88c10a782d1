/*
 * Builds the year slider from a blurred, rounded background, a gradient scale line inside it, and
 * a DrawView over the whole slider. The background starts bubbleRoom below the top to leave space
 * for the bubbles. The scale line is placed by frame in the background's content and recomputed on
 * each layout. DrawView's valueChanged is republished as a ClosedRange on m_range.
 */
#include "ui/Components/Slider.h"

#include "kit/Anchors.h"
#include "kit/BlurView.h"
#include "kit/GradientView.h"
#include "kit/ViewSupport.h"
#include "ui/Colors.h"
#include "ui/Components/DrawView.h"

namespace ui {
namespace {

constexpr qreal bubbleRoom = 24;
constexpr qreal scaleInset = 20;
constexpr qreal scaleHeight = 4;

} // namespace

Slider::Slider(qint64 minimumValue, qint64 maximumValue, QWidget* parent)
    : kit::View(parent)
    , m_scaleLine(new kit::GradientView())
    , m_drawView(new DrawView(minimumValue, maximumValue))
    , m_range(ClosedRange{minimumValue, qMax(minimumValue, maximumValue)})
{
    addSubviews();
    style();
    connect(m_drawView, &kit::Control::valueChanged, this, &Slider::valueChanged);
}

Slider::~Slider() = default;

kit::BlurView* Slider::backgroundView()
{
    if (!m_backgroundView)
        m_backgroundView = new kit::BlurView(kit::BlurStyle::regular, this);
    return m_backgroundView;
}

void Slider::addSubviews()
{
    kit::BlurView* background = backgroundView();
    kit::place(background)
        .leading(kit::leadingOf(this))
        .trailing(kit::trailingOf(this))
        .bottom(kit::bottomOf(this))
        .top(kit::topOf(this), bubbleRoom);

    m_scaleLine->setParent(background->contentView());
    layoutScaleLine();

    // The draw view is parented after the background, so it lies above it and gets touches across
    // the whole slider.
    m_drawView->setParent(this);
    kit::place(m_drawView).edges(this);
}

void Slider::style()
{
    backgroundView()->setClipsToBounds(true);
    backgroundView()->setCornerRadius(8);
    m_scaleLine->setCornerRadius(2);
}

void Slider::layoutSubviews()
{
    // The background is laid out first, so the scale line is sized from its current content size.
    kit::layoutIfNeeded(backgroundView());
    layoutScaleLine();
}

void Slider::layoutScaleLine()
{
    const QWidget* content = backgroundView()->contentView();
    // The line is centred vertically, inset 20 on each side and 4 high. Example: content 300 wide
    // gives a 260-wide line.
    kit::setFrame(m_scaleLine, QRectF(scaleInset, content->height() / 2.0 - scaleHeight / 2,
                                      content->width() - 2 * scaleInset, scaleHeight));
    m_scaleLine->setColors({Colors::red(), Colors::yellow()});
    m_scaleLine->setStartPoint(QPointF(0, 0.5));
    m_scaleLine->setEndPoint(QPointF(1, 0.5));
}

void Slider::valueChanged()
{
    m_range.onNext(ClosedRange{m_drawView->leftBound(), m_drawView->rightBound()});
}

} // namespace ui
