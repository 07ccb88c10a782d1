/*
 * Lays out and paints a text label through the text engine, keeping a cache of measured sizes.
 * Every layout goes through request, which copies the label's font, colour, alignment and line
 * settings into one TextLayoutRequest. sizeHint measures at width 0, heightForWidth at the asked
 * width, and textRect and painting at the current width. textChanged clears the cache and must
 * follow any change that alters the layout, including font changes seen by changeEvent.
 */
#include "kit/Label.h"

#include "TextEngine.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kit {
namespace {

detail::TextLayoutRequest request(const Label& label, const AttributedString& text, qreal width)
{
    detail::TextLayoutRequest r;
    r.text = text;
    r.font = label.font();
    r.color = label.textColor();
    r.width = width;
    // Negative line counts become 0, and wrapping is off only for exactly one line.
    r.maximumLines = qMax(0, label.numberOfLines());
    r.wrap = label.numberOfLines() != 1;
    r.alignment = label.textAlignment();
    return r;
}

QSize ceilSize(const QSizeF& size)
{
    // The small bias keeps float noise from adding a pixel: 20.0000001 becomes 20, but 20.5
    // becomes 21.
    return QSize(int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6)));
}

} // namespace

Label::Label(QWidget* parent)
    : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // a label takes no touches unless told to
}

Label::Label(const QString& text, QWidget* parent)
    : Label(parent)
{
    setText(text);
}

QString Label::text() const { return m_text ? m_text->string() : QString(); }

void Label::setText(const QString& text)
{
    m_text = AttributedString(text);
    textChanged();
}

std::optional<AttributedString> Label::attributedText() const
{
    if (!m_text)
        return std::nullopt;
    // The stored text is resolved against the label's current font and colour each time it is
    // read.
    return m_text->resolved(font(), m_textColor);
}

void Label::setAttributedText(const std::optional<AttributedString>& text)
{
    m_text = text;
    textChanged();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    // Only horizontal bits are kept; vertical placement is always the centring done in textRect
    // and paintContent.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = qMax(0, lines);
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    textChanged();
}

void Label::textChanged()
{
    m_measured = {};
    updateGeometry();
    update();
}

QRectF Label::textRect() const
{
    if (!m_text || m_text->isEmpty())
        return {};
    const detail::LaidOutText laidOut = detail::layoutText(request(*this, *m_text, width()));
    // Text shorter than the label is centred vertically (height 50 and text 30 give top 10);
    // taller text starts at 0.
    const qreal top = qMax<qreal>(0, (height() - laidOut.size.height()) / 2);
    return QRectF(QPointF(0, top), QSizeF(width(), laidOut.size.height()));
}

QSize Label::sizeHint() const
{
    if (!m_text || m_text->isEmpty())
        return QSize(0, 0);
    if (!m_measured.sizeHint)
        m_measured.sizeHint = ceilSize(detail::layoutText(request(*this, *m_text, 0)).size);
    return *m_measured.sizeHint;
}

QSize Label::minimumSizeHint() const { return QSize(0, 0); }

// A single-line label does not wrap, so its height does not depend on width.
bool Label::hasHeightForWidth() const { return m_numberOfLines != 1; }

int Label::heightForWidth(int width) const
{
    if (!m_text || m_text->isEmpty())
        return 0;
    // Only the last asked width is cached; asking for a new width replaces it.
    if (m_measured.width != width) {
        m_measured.width = width;
        m_measured.height = ceilSize(detail::layoutText(request(*this, *m_text, width)).size).height();
    }
    return m_measured.height;
}

void Label::paintContent(QPainter& painter)
{
    if (!m_text || m_text->isEmpty())
        return;
    const detail::LaidOutText laidOut = detail::layoutText(request(*this, *m_text, width()));
    const qreal top = qMax<qreal>(0, (height() - laidOut.size.height()) / 2);
    painter.save();
    // Text taller than the label starts at 0 and is cut off at the bottom here.
    painter.setClipRect(rect());
    laidOut.layout->draw(&painter, QPointF(0, top));
    painter.restore();
}

void Label::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        textChanged();
    View::changeEvent(event);
}

} // namespace kit
