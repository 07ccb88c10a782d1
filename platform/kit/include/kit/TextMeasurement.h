#pragma once

#include "kit/AttributedString.h"

#include <QFlags>
#include <QFont>
#include <QRectF>
#include <QSizeF>

#include <limits>

namespace kit {

enum class DrawingOption {
    usesLineFragmentOrigin = 0x1, // lay the text out in lines from the top-left (else one line on a baseline at 0)
    usesFontLeading = 0x2,        // line heights include the font's leading
};
Q_DECLARE_FLAGS(DrawingOptions, DrawingOption)

inline constexpr qreal unlimitedExtent = std::numeric_limits<qreal>::max();
inline const QSizeF unlimitedSize{unlimitedExtent, unlimitedExtent};

// The rectangle a text takes when drawn in `font` within `size` (lines wrap at its width unless
// unlimited; the height does not cut lines off). Fractional, not rounded. With line-fragment origin the rectangle starts at (0, 0);
// without it the text is one line whose baseline is at y 0, so the rectangle starts above it.
QRectF boundingRect(const QString& text, const QFont& font, const QSizeF& size = unlimitedSize,
                    DrawingOptions options = DrawingOptions(DrawingOption::usesLineFragmentOrigin)
                        | DrawingOption::usesFontLeading);
QRectF boundingRect(const AttributedString& text, const QSizeF& size, DrawingOptions options,
                    const QFont& defaultFont = QFont());

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::DrawingOptions)

namespace kit {

// The same font at another size in points (logical pixels).
QFont fontWithSize(const QFont& font, qreal size);

} // namespace kit
