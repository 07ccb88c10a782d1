#pragma once

#include "kit/AttributedString.h"
#include "kit/View.h"

#include <optional>

namespace kit {

enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

// A label: a plain text in the widget's font and the text colour, or an attributed text whose runs
// carry their own font, colour and underline. Lines wrap when more than one line is allowed
// (numberOfLines 0 means any number); the text block is centred vertically in the bounds.
// Lines beyond the limit are not drawn (no ellipsis).
class Label : public View {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    // The text with every run's font and colour filled in; absent when no text was set.
    std::optional<AttributedString> attributedText() const;
    void setAttributedText(const std::optional<AttributedString>& text);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);

    // Where the text is drawn inside the bounds.
    QRectF textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintContent(QPainter& painter) override;
    void changeEvent(QEvent* event) override;

private:
    void textChanged();

    // The last measurements, until the text or how it is laid out changes.
    struct Measured {
        std::optional<QSize> sizeHint;
        int width = -1;
        int height = 0;
    };

    std::optional<AttributedString> m_text;
    QColor m_textColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::byTruncatingTail;
    mutable Measured m_measured;
};

} // namespace kit
