/*
 * Draws a sepia archive print for a photo on a fixed 1024×768 canvas that is scaled to the asked
 * size. The scene has sky, street, two rows of buildings, figures with a lamp, and scratches with
 * a vignette, followed by the years, title, direction and number. The scene's random choices come
 * from a generator seeded from the photo's cid alone, not the size. Grain is then added per pixel
 * with a second generator whose seed also mixes in the width. toJpeg encodes the result and gives
 * an empty array when writing fails.
 */
#include "samplebackend/ImageRenderer.h"

#include "samplebackend/Random.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace samplebackend {

namespace {

// Every picture is drawn on this canvas and scaled to the size asked for.
constexpr int canvasWidth = 1024;
constexpr int canvasHeight = 768;
constexpr int margin = 28; // the paper border of the print

// Tints a grey level toward brown: red is raised by 18 and blue lowered by 28, each kept within
// 0–255, so light 100 gives (118, 100, 72).
QColor sepia(int light, int alpha = 255)
{
    light = std::clamp(light, 0, 255);
    return QColor(std::min(255, light + 18), light, std::max(0, light - 28), alpha);
}

QString directionLabel(const std::optional<QString>& dir)
{
    // Maps the direction codes as written here to compass words; an absent or unknown code gives
    // an empty string, so the label line stays blank.
    static const QHash<QString, QString> names{
        {"n", "north"}, {"ne", "north-east"}, {"e", "east"}, {"es", "south-east"},
        {"s", "south"}, {"sw", "south-west"}, {"w", "west"}, {"nw", "north-west"},
    };
    const auto it = dir ? names.constFind(*dir) : names.constEnd();
    return it == names.constEnd() ? QString() : QString("looking %1").arg(*it);
}

QFont serifFont(int pixelSize, bool bold = false)
{
    // When the named family is missing, the serif style hint lets font matching fall back to
    // another serif face.
    QFont font("DejaVu Serif");
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void drawSky(QPainter& painter, const QRect& area, int horizon, Random& random)
{
    QLinearGradient sky(0, area.top(), 0, horizon);
    sky.setColorAt(0, sepia(222));
    sky.setColorAt(1, sepia(186));
    painter.fillRect(QRect(area.left(), area.top(), area.width(), horizon - area.top()), sky);
    painter.setPen(Qt::NoPen);
    // Four translucent ellipses over the gradient serve as clouds.
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(sepia(235, 70));
        // Cloud centres stay between 30 px below the area's top and 150 px above the horizon; the
        // horizon is at least 55% down the 712 px area, so this range is never empty.
        const QPointF centre(random.uniform(area.left(), area.right()), random.uniform(area.top() + 30, horizon - 150));
        painter.drawEllipse(centre, random.uniform(80, 200), random.uniform(20, 45));
    }
}

void drawStreet(QPainter& painter, const QRect& area, int horizon)
{
    QLinearGradient ground(0, horizon, 0, area.bottom());
    ground.setColorAt(0, sepia(140));
    ground.setColorAt(1, sepia(80));
    // The ground fills from the horizon through the area's bottom edge inclusive, hence the +1.
    painter.fillRect(QRect(area.left(), horizon, area.width(), area.bottom() - horizon + 1), ground);
    // Kerbs and tram rails running to the vanishing point.
    const QPointF vanishing(area.center().x(), horizon);
    painter.setPen(QPen(sepia(60, 160), 3));
    // Each fraction is where a line meets the bottom edge, as a share of the area's width; all six
    // lines start at the vanishing point.
    for (const double x : {0.05, 0.3, 0.45, 0.55, 0.7, 0.95})
        painter.drawLine(vanishing, QPointF(area.left() + x * area.width(), area.bottom()));
}

void drawBuildings(QPainter& painter, const QRect& area, int horizon, Random& random)
{
    painter.setPen(Qt::NoPen);
    // A far row, pale, then a near row with windows.
    for (int row = 0; row < 2; ++row) {
        const bool near = row == 1;
        // Each row starts up to 40 px left of the area, so the first block can reach past the
        // clipped edge.
        int x = area.left() - random.intIn(0, 40);
        while (x < area.right()) {
            const int width = near ? random.intIn(70, 170) : random.intIn(40, 120);
            const int height = near ? random.intIn(140, 330) : random.intIn(60, 220);
            const QRect block(x, horizon - height, width, height);
            painter.setBrush(near ? sepia(random.intIn(85, 115)) : sepia(random.intIn(150, 170)));
            painter.drawRect(block);
            if (near) {
                painter.setBrush(sepia(random.intIn(175, 205)));
                // Windows are 12×20 on a 26×34 grid and are drawn only where a whole window fits
                // inside the block's margins; a block needs more than 57 px of height for even one
                // row.
                for (int wy = block.top() + 14; wy + 22 < block.bottom() - 20; wy += 34)
                    for (int wx = block.left() + 10; wx + 14 < block.right() - 6; wx += 26)
                        painter.drawRect(wx, wy, 12, 20);
                // The cornice is drawn after the windows and overhangs the block by 4 px on each
                // side.
                painter.setBrush(sepia(60));
                painter.drawRect(block.left() - 4, block.top() - 8, width + 8, 8); // cornice
            } else if (random.chance(0.3)) {
                painter.drawEllipse(QPointF(block.center().x(), block.top()), width / 3.0, width / 3.0); // dome
            }
            // The next block starts after this one's width plus a random gap, and a negative gap
            // overlaps them: width 100 with gap −10 puts the next block 90 px on.
            x += width + (near ? random.intIn(-10, 30) : random.intIn(-20, 10));
        }
    }
}

void drawFigures(QPainter& painter, const QRect& area, int horizon, Random& random)
{
    painter.setPen(Qt::NoPen);
    const int count = random.intIn(3, 9);
    for (int i = 0; i < count; ++i) {
        const double depth = random.uniform(0.15, 1.0); // 0: far, 1: near
        // Size and placement follow depth. At depth 1 a figure is 180 px tall and stands 20 px
        // above the area's bottom; at 0.15 it is 52.5 px tall and close to the horizon.
        const double height = 30 + depth * 150;
        const double baseY = horizon + depth * (area.bottom() - horizon - 20);
        const double x = random.uniform(area.left() + 40, area.right() - 40);
        // Nearer figures are darker: depth 1 gives light 30, depth 0.15 gives 64.
        painter.setBrush(sepia(static_cast<int>(70 - depth * 40)));
        // The body is 0.28 of the height wide and rises to 0.82 of it. The head circle is centred
        // at 0.9 with radius 0.1, so it just overlaps the body's top.
        painter.drawRoundedRect(QRectF(x - height * 0.14, baseY - height * 0.82, height * 0.28, height * 0.82), 6, 6);
        painter.drawEllipse(QPointF(x, baseY - height * 0.9), height * 0.1, height * 0.1);
    }
    // A street lamp.
    const double lampX = random.uniform(area.left() + 60, area.right() - 60);
    painter.setPen(QPen(sepia(40), 6));
    // The post runs from 30 px above the area's bottom to 180 px above the horizon, and the lamp
    // sits 10 px higher.
    painter.drawLine(QPointF(lampX, area.bottom() - 30), QPointF(lampX, horizon - 180));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sepia(220));
    painter.drawEllipse(QPointF(lampX, horizon - 190), 14, 18);
}

void drawScratchesAndVignette(QPainter& painter, const QRect& area, Random& random)
{
    // Two to six light lines cross the full height, each slanting sideways by up to 30 px.
    for (int i = random.intIn(2, 6); i > 0; --i) {
        painter.setPen(QPen(sepia(240, random.intIn(60, 140)), random.uniform(0.8, 2.0)));
        const double x = random.uniform(area.left(), area.right());
        painter.drawLine(QPointF(x, area.top()), QPointF(x + random.uniform(-30, 30), area.bottom()));
    }
    // The radius is 0.68 of the area's width. The image stays clear out to 60% of it and darkens
    // to alpha 190 at the rim.
    QRadialGradient vignette(area.center(), area.width() * 0.68);
    vignette.setColorAt(0.0, QColor(40, 24, 10, 0));
    vignette.setColorAt(0.6, QColor(40, 24, 10, 0));
    vignette.setColorAt(1.0, QColor(40, 24, 10, 190));
    painter.fillRect(area, vignette);
}

void drawTexts(QPainter& painter, const QRect& area, const ArchivePhoto& photo)
{
    // Shows a single year when both match, else a range such as "1905–1910".
    const QString years = photo.year == photo.year2 ? QString::number(photo.year)
                                                    : QString("%1–%2").arg(photo.year).arg(photo.year2);
    painter.setFont(serifFont(64, true));
    // A dark copy drawn 4 px right and down first serves as a shadow under the light text.
    painter.setPen(QColor(30, 18, 8, 160));
    painter.drawText(area.adjusted(34, 22, 0, 0), Qt::AlignLeft | Qt::AlignTop, years);
    painter.setPen(sepia(245));
    painter.drawText(area.adjusted(30, 18, 0, 0), Qt::AlignLeft | Qt::AlignTop, years);

    // A dark band over the bottom 110 px holds the title on its upper part, with the direction on
    // the left and the number on the right below it.
    const QRect band(area.left(), area.bottom() - 110, area.width(), 110);
    painter.fillRect(band, QColor(25, 15, 5, 150));
    const QFont titleFont = serifFont(38);
    painter.setFont(titleFont);
    painter.setPen(sepia(240));
    // The title is cut with an ellipsis to the band's width less the 30 px inset on each side.
    const QString title = QFontMetrics(titleFont).elidedText(photo.title, Qt::ElideRight, band.width() - 60);
    painter.drawText(band.adjusted(30, 12, -30, -50), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(serifFont(22));
    painter.setPen(sepia(200));
    painter.drawText(band.adjusted(30, 62, -30, -12), Qt::AlignLeft | Qt::AlignVCenter, directionLabel(photo.dir));
    painter.drawText(band.adjusted(30, 62, -30, -12), Qt::AlignRight | Qt::AlignVCenter, QString("No. %1").arg(photo.cid));
}

// Film grain, added after scaling so that every size has fine grain.
void addGrain(QImage& image, Random& random)
{
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores each pixel as one QRgb, so a scan line can be used as an array of
        // them.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One offset from −14 to 14 is added to all three channels of a pixel, and each result
            // is clamped to 0–255.
            const int n = static_cast<int>(random.next() % 29) - 14;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255), std::clamp(qBlue(p) + n, 0, 255));
        }
    }
}

} // namespace

QSize ImageRenderer::size(ImageKind kind)
{
    // Every kind other than full gets 300×225, which keeps the canvas's 4:3 shape.
    return kind == ImageKind::full ? QSize(canvasWidth, canvasHeight) : QSize(300, 225);
}

QImage ImageRenderer::render(const ArchivePhoto& photo, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 228, 208)); // paper
    {
        // The painter lives only inside this block, so it has finished with the image before
        // addGrain writes pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Drawing works in canvas units, and this scale maps them onto the asked size, e.g.
        // 300/1024 ≈ 0.29 across for a preview.
        painter.scale(static_cast<double>(size.width()) / canvasWidth, static_cast<double>(size.height()) / canvasHeight);
        // The area leaves a 28 px paper border, 968×712 at (28, 28), and the clip keeps every
        // later step inside it.
        const QRect area(margin, margin, canvasWidth - 2 * margin, canvasHeight - 2 * margin);
        painter.setClipRect(area);
        Random random(static_cast<std::uint64_t>(photo.cid) * 7919u);
        // The horizon lies 55–66% down the area: a draw of 0.6 gives 28 + 427 = 455.
        const int horizon = area.top() + static_cast<int>(area.height() * random.uniform(0.55, 0.66));
        // The steps share one generator, so their order and the number of draws each makes decide
        // what every later step receives.
        drawSky(painter, area, horizon, random);
        drawStreet(painter, area, horizon);
        drawBuildings(painter, area, horizon, random);
        drawFigures(painter, area, horizon, random);
        drawScratchesAndVignette(painter, area, random);
        drawTexts(painter, area, photo);
    }
    // Shifting the width into the upper 32 bits gives a full and a preview render of the same cid
    // different grain seeds.
    Random grain(static_cast<std::uint64_t>(photo.cid) ^ (static_cast<std::uint64_t>(size.width()) << 32));
    addGrain(image, grain);
    return image;
}

QByteArray ImageRenderer::toJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace samplebackend
