/*
 * Paints a blurred copy of what lies behind a view, then a translucent veil. backdrop() renders
 * each ancestor's own painting and the siblings stacked beneath the branch leading to this view
 * into an image the size of the view. paintContent() shrinks that image to a quarter, runs
 * blurImage (three box-blur passes each way, which approach a Gaussian), scales it back up and
 * clips it to the view's shape. Rendering ancestors can paint this view again, so m_capturing
 * stops the nested paint.
 */
#include "kit/BlurView.h"
#include "kit/Window.h"

#include "kit/Anchors.h"
#include "kit/ViewSupport.h"

#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace kit {
namespace {

// One pass of a box blur of half-width r along rows (horizontal) or columns.
void boxPass(QImage& image, int r, bool horizontal)
{
    // A sliding-window average: the window of 2r+1 pixels around i is summed once, then each step
    // drops pixel i-r and adds i+r+1. With r = 2, each output is the mean of pixels i-2 to i+2;
    // samples beyond an end repeat the end pixel.
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    if (length == 0 || r <= 0)
        return;
    std::vector<int> sums(4);
    std::vector<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        // The line is copied first, since writing results in place would feed blurred pixels into
        // later sums.
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        auto sample = [&](int i) { return line[qBound(0, i, length - 1)]; };
        int a = 0, rr = 0, g = 0, b = 0;
        for (int i = -r; i <= r; ++i) {
            const QRgb p = sample(i);
            a += qAlpha(p), rr += qRed(p), g += qGreen(p), b += qBlue(p);
        }
        const int n = 2 * r + 1;
        for (int i = 0; i < length; ++i) {
            // The output is written before the window slides to i+1.
            at(i) = qRgba(rr / n, g / n, b / n, a / n);
            const QRgb out = sample(i - r);
            const QRgb in = sample(i + r + 1);
            a += qAlpha(in) - qAlpha(out);
            rr += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out);
            b += qBlue(in) - qBlue(out);
        }
    }
}

} // namespace

void blurImage(QImage& image, qreal radius)
{
    if (image.isNull() || radius <= 0)
        return;
    // The format is made ARGB32 premultiplied so each pixel can be read as a QRgb through
    // scanLine.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of half-width r: radius 12 gives r = 4; any radius under 1.5 still gives r
    // = 1.
    const int r = qMax(1, qRound(radius / 3));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, r, true);
        boxPass(image, r, false);
    }
}

BlurView::BlurView(BlurStyle style, QWidget* parent)
    : View(parent)
    , m_style(style)
    , m_contentView(new View(this))
{
    place(m_contentView).edges(this);
}

QColor BlurView::veilColor(BlurStyle, InterfaceStyle interfaceStyle)
{
    // Only the interface style chooses the veil; the blur style is not used.
    return interfaceStyle == InterfaceStyle::dark ? QColor(28, 28, 30, 170) : QColor(250, 250, 250, 150);
}

QImage BlurView::backdrop() const
{
    // What lies beneath: for each ancestor from the window down, its own painting and then its
    // children stacked below the branch that leads to this view.
    const qreal dpr = devicePixelRatioF();
    QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QWidget* root = window();
    // A top-level view has nothing beneath it and gets a transparent image.
    if (root == this)
        return image;
    const QRectF self = frameIn(this, root);
    QPainter painter(&image);

    std::vector<const QWidget*> chain;
    // The chain runs from the root's child down to this view.
    for (const QWidget* w = this; w && w != root; w = w->parentWidget())
        chain.insert(chain.begin(), w);

    const QWidget* ancestor = root;
    for (const QWidget* branch : chain) {
        const QRectF inAncestor = frameIn(this, ancestor);
        // Own painting only (no children flag), limited to the area under this view; the window
        // background is drawn at the root.
        const_cast<QWidget*>(ancestor)->render(&painter, QPoint(), QRegion(inAncestor.toAlignedRect()),
                                               ancestor == root ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        for (QObject* child : ancestor->children()) {
            // Children listed before the branch are stacked beneath it; those after are above and
            // are left out.
            if (child == branch)
                break;
            auto* sibling = qobject_cast<QWidget*>(child);
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            const QRectF siblingFrame = frameIn(sibling, root);
            const QRectF overlap = siblingFrame.intersected(self);
            if (overlap.isEmpty())
                continue;
            const QRectF source = overlap.translated(-siblingFrame.topLeft());
            // Only the part of the sibling that overlaps this view is drawn, at its position
            // relative to this view.
            sibling->render(&painter, (overlap.topLeft() - self.topLeft()).toPoint(), QRegion(source.toAlignedRect()),
                            QWidget::DrawChildren);
        }
        ancestor = branch;
    }
    return image;
}

void BlurView::paintContent(QPainter& painter)
{
    if (m_capturing)
        return; // no re-entrance while the backdrop is captured
    m_capturing = true;
    QImage image = backdrop();
    m_capturing = false;

    // Blurring a quarter-size copy is as good to the eye and far cheaper.
    const qreal dpr = image.devicePixelRatio();
    QImage small = image.scaled(image.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Radius in device pixels divided by 4 for the quarter-size copy: a blurRadius of 20 at DPR 2
    // gives 10, so r = 3.
    blurImage(small, blurRadius * dpr / 4);
    QImage blurred = small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blurred.setDevicePixelRatio(dpr);

    painter.save();
    painter.setClipPath(shape());
    painter.drawImage(QRectF(rect()), blurred);
    // Windows that are not kit::Window get the light veil.
    const auto* host = qobject_cast<const Window*>(window());
    painter.fillRect(rect(), veilColor(m_style, host ? host->interfaceStyle() : InterfaceStyle::light));
    painter.restore();
}

} // namespace kit
