/*
 * The face of an action sheet builds its widgets once from the actions: a rounded panel with an
 * optional title and one row per normal action, hairline separators between them, and the cancel
 * action in a separate white panel. heightForWidth() and layoutSubviews() use the same fixed
 * heights, so the height a presentation asks for is the height the layout fills; the width never
 * changes it. setShowsCancel() hides the cancel panel and takes its gap out of both.
 */
#include "ActionSheetView.h"

#include "kit/Control.h"
#include "kit/Label.h"

#include <QFont>
#include <QPainter>

namespace kit::detail {
namespace {

// Fixed heights in points; the title row is shorter than an action row.
constexpr qreal kRowHeight = 57;
constexpr qreal kTitleHeight = 44;
constexpr qreal kGap = 8;
constexpr qreal kCornerRadius = 13;
constexpr qreal kHairline = 1;

const QColor kPanelColor(250, 250, 250);
const QColor kHighlightColor(222, 222, 222);
const QColor kActionColor(0, 122, 255);
const QColor kTitleColor(138, 138, 142);
const QColor kSeparatorColor(200, 200, 204);

// One action: its title centred, a grey ground while pressed.
class ActionRow : public Control {
public:
    ActionRow(const QString& title, bool bold, QWidget* parent)
        : Control(parent)
        , m_label(new Label(title, this))
    {
        QFont font = m_label->font();
        font.setPixelSize(20);
        font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
        m_label->setFont(font);
        m_label->setTextColor(kActionColor);
        m_label->setTextAlignment(Qt::AlignCenter);
        // The label ignores the mouse so presses land on the row, a Control that highlights and
        // emits touchUpInside.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(title);
    }

protected:
    // An 8-point inset on each side keeps long titles off the panel's rounded edges.
    void layoutSubviews() override { m_label->setGeometry(rect().adjusted(8, 0, -8, 0)); }
    void paintContent(QPainter& painter) override
    {
        if (isHighlighted())
            painter.fillRect(rect(), kHighlightColor);
    }

private:
    Label* m_label;
};

} // namespace

ActionSheetView::ActionSheetView(const QString& title, const std::vector<AlertAction>& actions,
                                 std::function<void(int)> chosen, QWidget* parent)
    : View(parent)
    , m_panel(new View(this))
{
    setObjectName(QStringLiteral("actionSheet"));
    m_panel->setBackgroundColor(kPanelColor);
    m_panel->setCornerRadius(kCornerRadius);
    m_panel->setClipsToBounds(true);
    if (!title.isEmpty()) {
        auto* label = new Label(title, m_panel);
        QFont font = label->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setTextColor(kTitleColor);
        label->setTextAlignment(Qt::AlignCenter);
        m_title = label;
    }
    auto connectRow = [&chosen](ActionRow* row, int index) {
        // The inner lambda copies `chosen`, so the connection outlives this constructor's
        // reference to it.
        QObject::connect(row, &Control::touchUpInside, row, [chosen, index] {
            if (chosen)
                chosen(index);
        });
    };
    for (int index = 0; index < int(actions.size()); ++index) {
        const AlertAction& action = actions[size_t(index)];
        // The cancel action gets no separator and no place in m_rows; its row is the cancel
        // panel's only direct child.
        if (action.style == AlertAction::Style::cancel) {
            m_cancelPanel = new View(this);
            m_cancelPanel->setBackgroundColor(Qt::white);
            m_cancelPanel->setCornerRadius(kCornerRadius);
            m_cancelPanel->setClipsToBounds(true);
            auto* row = new ActionRow(action.title, true, m_cancelPanel);
            connectRow(row, index);
            continue;
        }
        // A separator comes before every normal row except the first when there is no title: with
        // a title, as many separators as rows; without, one fewer.
        if (m_title || !m_rows.empty()) {
            auto* separator = new View(m_panel);
            separator->setBackgroundColor(kSeparatorColor);
            m_separators.push_back(separator);
        }
        auto* row = new ActionRow(action.title, false, m_panel);
        connectRow(row, index);
        m_rows.push_back(row);
    }
}

void ActionSheetView::setShowsCancel(bool shows)
{
    m_showsCancel = shows;
    if (m_cancelPanel)
        m_cancelPanel->setVisible(shows);
    setNeedsLayout();
}

qreal ActionSheetView::heightForWidth(qreal) const
{
    // Example: a title, three rows and a shown cancel give 44 + 3 × 57 + 8 + 57 = 280.
    qreal height = (m_title ? kTitleHeight : 0) + kRowHeight * qreal(m_rows.size());
    if (m_cancelPanel && m_showsCancel)
        height += kGap + kRowHeight;
    return height;
}

void ActionSheetView::layoutSubviews()
{
    const qreal width = this->width();
    const qreal panelHeight = (m_title ? kTitleHeight : 0) + kRowHeight * qreal(m_rows.size());
    m_panel->setGeometry(QRectF(0, 0, width, panelHeight).toRect());
    qreal y = 0;
    size_t separator = 0;
    if (m_title) {
        m_title->setGeometry(QRectF(16, 0, width - 32, kTitleHeight).toRect());
        y = kTitleHeight;
    }
    for (QWidget* row : m_rows) {
        // Each separator goes on the top edge of a row, never at y = 0.
        if (y > 0 && separator < m_separators.size())
            m_separators[separator++]->setGeometry(QRectF(0, y, width, kHairline).toRect());
        row->setGeometry(QRectF(0, y, width, kRowHeight).toRect());
        y += kRowHeight;
    }
    // Each separator was made before the row it sits on, which would otherwise cover it.
    for (View* line : m_separators)
        line->raise();
    if (m_cancelPanel && m_showsCancel) {
        m_cancelPanel->setGeometry(QRectF(0, panelHeight + kGap, width, kRowHeight).toRect());
        // Found here as the panel's only direct child widget, since the row is not stored.
        if (QWidget* row = m_cancelPanel->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            row->setGeometry(m_cancelPanel->rect());
    }
    View::layoutSubviews();
}

} // namespace kit::detail
