#include "platform/ui/Alert.h"

#include "platform/ui/ConcealedAccessible.h"
#include "platform/ui/Window.h"
#include "platform/ui/WrappingLabel.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

// The widest a panel grows; a narrower window gets a narrower one.
constexpr int PanelMaximumWidth = 360;

const QString PanelName = QStringLiteral("alertPanel");

// The panel reads as an alert to a screen reader, named by the alert's title: a screen reader
// reads out an alert, its message with it, as it shows, and not only the button it focuses.
QAccessibleInterface *panelAccessible(const QString &className, QObject *object) {
    auto *panel = qobject_cast<QWidget *>(object);
    if (panel && className == QLatin1String("QWidget") && panel->objectName() == PanelName)
        return new QAccessibleWidget(panel, QAccessible::AlertMessage);
    return nullptr;
}

QList<Alert *> &liveAlerts() {
    static QList<Alert *> alerts;
    return alerts;
}

// The alert's title and message. It asks for the height they take at its width, so that they
// show whole wherever the window has that room; in a window too low for them it gives way to
// the buttons, and the texts scroll. The keyboard stays on the buttons.
class AlertTexts : public QScrollArea {
public:
    explicit AlertTexts(QWidget *parent)
        : QScrollArea(parent) {
        setObjectName(QStringLiteral("texts"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setFocusPolicy(Qt::NoFocus);
        auto *texts = new QWidget(this);
        texts->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        auto *layout = new QVBoxLayout(texts);
        layout->setContentsMargins(0, 0, 0, 0);
        setWidget(texts);
    }

    void addText(QLabel *label) { widget()->layout()->addWidget(label); }

    QSize sizeHint() const override {
        const int width = widget()->sizeHint().width();
        // Until the panel has placed it, the texts are taken to fill the widest panel.
        const int textWidth = testAttribute(Qt::WA_Resized)
                                  ? viewport()->width()
                                  : std::min(width, PanelMaximumWidth - panelMargins());
        return {width, widget()->heightForWidth(textWidth)};
    }

    QSize minimumSizeHint() const override {
        return {widget()->minimumSizeHint().width(),
                std::min(sizeHint().height(), 2 * fontMetrics().lineSpacing())};
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        // The height the texts take depends on the width just given.
        if (event->oldSize().width() != event->size().width())
            updateGeometry();
    }

private:
    int panelMargins() const {
        const QWidget *panel = parentWidget();
        const QMargins margins =
            panel && panel->layout() ? panel->layout()->contentsMargins() : QMargins();
        return margins.left() + margins.right();
    }
};

} // namespace

Alert::Alert(const QString &title, const QString &message, QObject *parent)
    : ViewController(parent)
    , m_alertTitle(title)
    , m_message(message) {
    liveAlerts().append(this);
}

Alert::~Alert() {
    liveAlerts().removeAll(this);
}

void Alert::setMessage(const QString &message) {
    m_message = message;
    if (isViewLoaded()) {
        if (auto *label = view()->findChild<QLabel *>(QStringLiteral("message")))
            label->setText(message);
        // The texts ask for the height the new message takes.
        if (auto *texts = view()->findChild<QScrollArea *>(QStringLiteral("texts")))
            texts->updateGeometry();
        nameForScreenReaders();
    }
}

void Alert::nameForScreenReaders() {
    QWidget *panel = view()->findChild<QWidget *>(PanelName);
    if (!panel)
        return;
    // An alert without a title is named by its message, as a screen reader reads it out.
    const bool titled = !m_alertTitle.isEmpty();
    panel->setAccessibleName(titled ? m_alertTitle : m_message);
    panel->setAccessibleDescription(titled ? m_message : QString());
}

void Alert::setCopyableText(const QString &name, const QString &text) {
    m_copyableName = name;
    m_copyableText = text;
    if (isViewLoaded())
        buildCopyableField();
}

void Alert::addAction(const QString &title, ActionStyle style, Handler handler) {
    m_actions.append({title, style, std::move(handler)});
    if (isViewLoaded())
        buildButtons();
}

QStringList Alert::actionTitles() const {
    QStringList titles;
    for (const Action &action : m_actions)
        titles.append(action.title);
    return titles;
}

bool Alert::pressButton(const QString &title) {
    if (m_answered)
        return false;
    for (const Action &action : m_actions) {
        if (action.title != title)
            continue;
        m_answered = true;
        Handler handler = action.handler;
        dismissFromPresenter(true, handler);
        return true;
    }
    return false;
}

QList<Alert *> Alert::visibleAlerts() {
    QList<Alert *> result;
    for (Alert *alert : liveAlerts()) {
        if (!alert->m_answered && alert->window() && alert->presentingViewController())
            result.append(alert);
    }
    return result;
}

void Alert::loadView() {
    auto *backdrop = new QWidget();
    backdrop->setObjectName(QStringLiteral("alertBackdrop"));
    backdrop->setAttribute(Qt::WA_StyledBackground);
    backdrop->setStyleSheet(QStringLiteral("#alertBackdrop { background: rgba(0, 0, 0, 90); }"));
    auto *outer = new QVBoxLayout(backdrop);
    static const bool panelAccessibleInstalled = [] {
        QAccessible::installFactory(&panelAccessible);
        ConcealedAccessible::takePrecedence();
        return true;
    }();
    Q_UNUSED(panelAccessibleInstalled);
    auto *panel = new QWidget(backdrop);
    panel->setObjectName(PanelName);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#alertPanel { background: palette(window); border-radius: 12px; }"));
    panel->setMaximumWidth(PanelMaximumWidth);
    auto *layout = new QVBoxLayout(panel);
    auto *texts = new AlertTexts(panel);
    if (!m_alertTitle.isEmpty()) {
        auto *title = new WrappingLabel(m_alertTitle);
        title->setObjectName(QStringLiteral("title"));
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        texts->addText(title);
    }
    auto *message = new WrappingLabel(m_message);
    message->setObjectName(QStringLiteral("message"));
    message->setAlignment(Qt::AlignCenter);
    texts->addText(message);
    layout->addWidget(texts);
    auto *copyable = new QLineEdit(panel);
    copyable->setObjectName(QStringLiteral("copyable"));
    copyable->setReadOnly(true);
    layout->addWidget(copyable);
    auto *buttons = new QWidget(panel);
    buttons->setObjectName(QStringLiteral("buttons"));
    new QHBoxLayout(buttons);
    layout->addWidget(buttons);
    // The panel is centred between stretches, not by an alignment: an aligned item gets the
    // height its wrapped message needs at the backdrop's whole width, which cuts the message and
    // squeezes the buttons once the panel is narrower.
    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(panel);
    row->addStretch();
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    setView(backdrop);
    // A narrower window gives the panel less room: the buttons are stacked again to fit it.
    backdrop->installEventFilter(this);
    // Escape answers as the cancelling button does (the only button, when there is one alone).
    auto *escape = new QAction(backdrop);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, [this] {
        const auto cancel = std::find_if(m_actions.cbegin(), m_actions.cend(), [](const Action &a) {
            return a.style == ActionStyle::Cancel;
        });
        if (cancel != m_actions.cend())
            pressButton(cancel->title);
        else if (m_actions.size() == 1)
            pressButton(m_actions.constFirst().title);
    });
    backdrop->addAction(escape);
    nameForScreenReaders();
    buildCopyableField();
    buildButtons();
}

bool Alert::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view()) {
        if (auto *buttons = view()->findChild<QWidget *>(QStringLiteral("buttons")))
            stackButtonsWhenTheyDoNotFit(buttons);
    }
    return ViewController::eventFilter(watched, event);
}

void Alert::buildCopyableField() {
    auto *field = view()->findChild<QLineEdit *>(QStringLiteral("copyable"));
    if (!field)
        return;
    field->setVisible(!m_copyableText.isEmpty());
    field->setAccessibleName(m_copyableName);
    field->setText(m_copyableText);
    field->setCursorPosition(0);
    field->selectAll();
    field->setFocus();
}

void Alert::buildButtons() {
    auto *buttons = view()->findChild<QWidget *>(QStringLiteral("buttons"));
    if (!buttons)
        return;
    for (QPushButton *old : buttons->findChildren<QPushButton *>())
        delete old;
    for (const Action &action : m_actions) {
        auto *button = new QPushButton(action.title, buttons);
        // Return presses the button the keyboard is on, as in a dialog.
        button->setAutoDefault(true);
        if (action.style == ActionStyle::Destructive)
            button->setStyleSheet(QStringLiteral("color: #d70015;"));
        if (action.style == ActionStyle::Cancel)
            button->setDefault(true);
        const QString title = action.title;
        connect(button, &QPushButton::clicked, this, [this, title]() { pressButton(title); });
        buttons->layout()->addWidget(button);
    }
    stackButtonsWhenTheyDoNotFit(buttons);
    keyboardStartsOnTheSafeChoice(buttons);
}

// Where a choice replaces, deletes or discards, no single key press may make it: the keyboard
// starts on the cancelling button, which Return then presses (Escape presses it anywhere).
void Alert::keyboardStartsOnTheSafeChoice(QWidget *buttons) {
    const auto destructive =
        std::find_if(m_actions.cbegin(), m_actions.cend(),
                     [](const Action &a) { return a.style == ActionStyle::Destructive; });
    const auto cancel = std::find_if(m_actions.cbegin(), m_actions.cend(), [](const Action &a) {
        return a.style == ActionStyle::Cancel;
    });
    if (destructive == m_actions.cend() || cancel == m_actions.cend())
        return;
    const QList<QPushButton *> pushes = buttons->findChildren<QPushButton *>();
    const qsizetype index = cancel - m_actions.cbegin();
    if (index >= pushes.size())
        return;
    // First in the Tab chain, where the keyboard goes when the alert shows; the others follow.
    QPushButton *safe = pushes.at(index);
    QWidget *previous = safe;
    for (QPushButton *push : pushes) {
        if (push == safe)
            continue;
        QWidget::setTabOrder(previous, push);
        previous = push;
    }
    safe->setFocus(Qt::OtherFocusReason);
}

// Side by side when every button fits at its full size in the panel's width (the widest a panel
// grows, less where the window is narrower), else one above the other.
void Alert::stackButtonsWhenTheyDoNotFit(QWidget *buttons) {
    auto *row = static_cast<QBoxLayout *>(buttons->layout());
    QWidget *panel = buttons->parentWidget();
    int panelWidth = PanelMaximumWidth;
    if (QWidget *backdrop = panel->parentWidget(); backdrop && backdrop->width() > 0) {
        const QMargins backdropMargins = backdrop->layout()->contentsMargins();
        panelWidth = std::min(panelWidth,
                              backdrop->width() - backdropMargins.left() - backdropMargins.right());
    }
    const QMargins panelMargins = panel->layout()->contentsMargins();
    const QMargins rowMargins = row->contentsMargins();
    int needed =
        panelMargins.left() + panelMargins.right() + rowMargins.left() + rowMargins.right();
    const QList<QPushButton *> pushes = buttons->findChildren<QPushButton *>();
    for (const QPushButton *push : pushes)
        needed += push->sizeHint().width();
    needed += row->spacing() * std::max<qsizetype>(0, pushes.size() - 1);
    row->setDirection(needed > panelWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

} // namespace platform
