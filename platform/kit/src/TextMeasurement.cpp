/*
 * Measures text by laying it out with the shared text engine. The plain-string form wraps its
 * string and defers to the attributed form, which builds one layout request from the drawing
 * options and reports the laid-out size.
 */
#include "kit/TextMeasurement.h"

#include "TextEngine.h"

namespace kit {

QRectF boundingRect(const QString& text, const QFont& font, const QSizeF& size, DrawingOptions options)
{
    return boundingRect(AttributedString(text), size, options, font);
}

QRectF boundingRect(const AttributedString& text, const QSizeF& size, DrawingOptions options, const QFont& defaultFont)
{
    detail::TextLayoutRequest request;
    request.text = text;
    request.font = defaultFont;
    // Without line-fragment origin the text is one line measured from its baseline, so the
    // rectangle starts one ascent above 0. With it, lines wrap to the width and the rectangle
    // starts at the top.
    const bool lines = options.testFlag(DrawingOption::usesLineFragmentOrigin);
    request.width = lines && size.width() < unlimitedExtent ? size.width() : 0;
    request.maximumLines = lines ? 0 : 1;
    request.includeLeading = options.testFlag(DrawingOption::usesFontLeading);
    const detail::LaidOutText laidOut = detail::layoutText(request);
    if (lines)
        return QRectF(QPointF(0, 0), laidOut.size);
    return QRectF(QPointF(0, -laidOut.ascent), laidOut.size);
}

} // namespace kit

namespace kit {

QFont fontWithSize(const QFont& font, qreal size)
{
    QFont resized(font);
    // A size of 0.4 rounds to 0 and is raised to 1, the smallest pixel size.
    resized.setPixelSize(qMax(1, qRound(size)));
    return resized;
}

} // namespace kit
