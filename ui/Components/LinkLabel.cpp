/*
 * Turns given pieces of a label's text into tappable links. The tap recognizer is attached only
 * while there are links. On a tap, the label lays its text out through a layout manager, text
 * container and text storage, each built on first use, and finds the index of the tapped
 * character. Every link whose text's first occurrence covers that index then runs its action.
 */
#include "ui/Components/LinkLabel.h"

#include "kit/TapGestureRecognizer.h"

#include <QDesktopServices>

#include <algorithm>

namespace ui {

std::function<void()> LinkLabel::URLLink::action() const
{
    // The URL is copied into the closure, so the action can still run after the link is gone.
    return [url = url] { QDesktopServices::openUrl(url); };
}

LinkLabel::LinkLabel(Links links, QWidget* parent)
    : kit::Label(parent)
    , m_links(std::move(links))
{
    setupTextSystem();
    if (!m_links.isEmpty()) {
        // Mouse events are turned on so the tap recognizer can receive taps.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        attachRecognizer(true);
    }
}

LinkLabel::~LinkLabel()
{
    // The storage refers to the layout manager; let it go first.
    m_textStorage.reset();
}

void LinkLabel::setLinks(Links links)
{
    m_links = std::move(links);
    const bool active = !m_links.isEmpty();
    // An empty list makes the label transparent to the mouse and detaches the recognizer.
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    attachRecognizer(active);
}

void LinkLabel::attachRecognizer(bool attach)
{
    if (attach)
        linkTapRecognizer()->attach(this);
    else if (m_linkTapRecognizer)
        m_linkTapRecognizer->detach();
}

kit::TapGestureRecognizer* LinkLabel::linkTapRecognizer()
{
    if (!m_linkTapRecognizer)
        m_linkTapRecognizer = new kit::TapGestureRecognizer([this](kit::TapGestureRecognizer& r) { linkDidTap(r); }, this);
    return m_linkTapRecognizer;
}

kit::LayoutManager& LinkLabel::layoutManager()
{
    if (!m_layoutManager)
        m_layoutManager = std::make_unique<kit::LayoutManager>();
    return *m_layoutManager;
}

kit::TextContainer& LinkLabel::textContainer()
{
    if (!m_textContainer)
        m_textContainer = std::make_unique<kit::TextContainer>(QSizeF(0, 0));
    return *m_textContainer;
}

kit::TextStorage& LinkLabel::textStorage()
{
    if (!m_textStorage)
        m_textStorage = std::make_unique<kit::TextStorage>(attributedText().value_or(kit::AttributedString()));
    return *m_textStorage;
}

void LinkLabel::setupTextSystem()
{
    // A line fragment padding of zero lets character positions in the hit test start at the
    // label's left edge.
    layoutManager().addTextContainer(&textContainer());
    textContainer().setLineFragmentPadding(0);
    textContainer().setLineBreakMode(lineBreakMode());
    textContainer().setMaximumNumberOfLines(numberOfLines());
}

void LinkLabel::layoutSubviews()
{
    kit::Label::layoutSubviews();
    // The container follows the label's size, so lines wrap in the hit test at the same width as
    // the label.
    textContainer().setSize(QSizeF(size()));
}

void LinkLabel::linkDidTap(kit::TapGestureRecognizer& recognizer)
{
    const std::optional<kit::AttributedString> text = attributedText();
    if (!text)
        return;
    const auto& managers = textStorage().layoutManagers();
    // The storage is joined to the layout manager only once; the find keeps each tap from adding
    // it again.
    if (std::ranges::find(managers, &layoutManager()) == managers.end())
        textStorage().addLayoutManager(&layoutManager());

    const int index = layoutManager().characterIndex(recognizer.location(this), textContainer());
    const Links links = m_links; // an action may replace the links
    for (const auto& link : links) {
        if (!link)
            continue;
        const QString linkText = link->text();
        if (linkText.isEmpty())
            continue;
        const qsizetype start = text->string().indexOf(linkText);
        // Example: for the text "Read the terms" and the link "terms", start is 9, so taps on
        // indices 9 to 13 run the action.
        if (start >= 0 && index >= start && index - start < linkText.size()) {
            if (auto action = link->action())
                action();
        }
    }
}

} // namespace ui
