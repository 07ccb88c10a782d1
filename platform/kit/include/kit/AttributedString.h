#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <optional>

namespace kit {

// Attributes of a run of text; what a run leaves unset comes from the label (or the defaults).
struct TextAttributes {
    std::optional<QFont> font;
    std::optional<QColor> color;
    bool underline = false; // a single line under the text

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// A text whose runs carry their own font, colour and underline.
class AttributedString {
public:
    struct Run {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});

    void append(const QString& text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QList<Run>& runs() const { return m_runs; }

    // The same text with every unset font and colour filled in from `font` and `color`.
    AttributedString resolved(const QFont& font, const QColor& color) const;

    // The runs as formats of a Qt text layout, unset attributes taken from `font` and `color`.
    QList<QTextLayout::FormatRange> formats(const QFont& font, const QColor& color) const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    QString m_text;
    QList<Run> m_runs;
};

} // namespace kit
