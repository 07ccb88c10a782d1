#pragma once

#include "kit/Label.h"
#include "kit/TextSystem.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kit {
class TapGestureRecognizer;
}

namespace ui {

// A piece of a label's text that acts as a link, and what a tap on it does.
class Link {
public:
    virtual ~Link() = default;
    virtual QString text() const = 0;
    virtual std::function<void()> action() const = 0;
};

// A label in which given pieces of its text are links: a tap on a character of the first
// occurrence of a link's text runs that link's action (every matching link, in list order).
// It takes touches only while it has links.
//
// The hit test lays the text out from the label's top-left corner in a text container as large as
// the label. The text it lays out is the label's attributed text as it was at the first tap, and
// the line-break mode and line count are those the label had when it was made; the links are looked
// up in the current text.
class LinkLabel : public kit::Label {
    Q_OBJECT
public:
    // Opens a web address with the desktop's handler.
    struct URLLink : Link {
        URLLink(QUrl url, QString text) : url(std::move(url)), linkText(std::move(text)) {}
        QString text() const override { return linkText; }
        std::function<void()> action() const override;

        QUrl url;
        QString linkText;
    };

    // Runs a callback of the caller.
    struct LocalLink : Link {
        LocalLink(QString text, std::function<void()> action) : linkText(std::move(text)), callback(std::move(action)) {}
        QString text() const override { return linkText; }
        std::function<void()> action() const override { return callback; }

        QString linkText;
        std::function<void()> callback;
    };

    using Links = QList<std::shared_ptr<const Link>>;

    explicit LinkLabel(Links links, QWidget* parent = nullptr);
    ~LinkLabel() override;

    const Links& links() const { return m_links; }
    // Replaces the links; the label takes touches exactly when the new list is not empty.
    void setLinks(Links links);

    // Made on first use.
    kit::TapGestureRecognizer* linkTapRecognizer();
    kit::LayoutManager& layoutManager();
    kit::TextContainer& textContainer();
    kit::TextStorage& textStorage();

protected:
    void layoutSubviews() override;

private:
    void setupTextSystem();
    void linkDidTap(kit::TapGestureRecognizer& recognizer);
    void attachRecognizer(bool attach);

    Links m_links;
    kit::TapGestureRecognizer* m_linkTapRecognizer = nullptr;
    std::unique_ptr<kit::LayoutManager> m_layoutManager;
    std::unique_ptr<kit::TextContainer> m_textContainer;
    std::unique_ptr<kit::TextStorage> m_textStorage;
};

} // namespace ui
