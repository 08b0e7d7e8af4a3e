#include "platform/ui/NoticeBar.h"

#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/ReturnPresses.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/Window.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// One notice: an alert to a screen reader, which reads it out as it appears, named by its title
// with its message as the description.
class NoticeRow : public QFrame {
    Q_OBJECT

public:
    NoticeRow(const QString &title, const QString &message, QWidget *parent)
        : QFrame(parent)
        , m_title(title)
        , m_message(message) {}

    QString title() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_title;
    QString m_message;
};

class NoticeRowAccessible : public QAccessibleWidget {
public:
    explicit NoticeRowAccessible(NoticeRow *row)
        : QAccessibleWidget(row, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text which) const override {
        const auto *row = static_cast<const NoticeRow *>(widget());
        if (which == QAccessible::Name)
            return row->title().isEmpty() ? row->message() : row->title();
        if (which == QAccessible::Description)
            return row->title().isEmpty() ? QString() : row->message();
        return QAccessibleWidget::text(which);
    }
};

} // namespace

NoticeBar::NoticeBar(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this)) {
    installAccessibleInterface<NoticeRow, NoticeRowAccessible>();
    setObjectName(QStringLiteral("noticeBar"));
    setAccessibleName(tr("Notices"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, palette().color(QPalette::ToolTipBase));
    tinted.setColor(QPalette::WindowText, palette().color(QPalette::ToolTipText));
    setPalette(tinted);
    setFrameShape(QFrame::NoFrame);
    setVisible(false);
}

NoticeBar::~NoticeBar() = default;

void NoticeBar::post(Notice notice) {
    if (notice.actions.isEmpty())
        notice.actions.append({QStringLiteral("OK")});
    Window *window = Window::windowOf(this);
    if (!window) {
        place(notice);
        return;
    }
    QPointer<NoticeBar> self(this);
    window->performWhenUnlocked([self, notice] {
        if (self)
            self->place(notice);
    });
}

void NoticeBar::place(const Notice &notice) {
    if (notice.stillHolds && !notice.stillHolds())
        return;
    QFrame *row = makeRow(notice);
    qsizetype at = m_rows.size();
    if (!notice.key.isEmpty()) {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).key == notice.key) {
                at = i;
                break;
            }
        }
    }
    // One told again takes the place of the one shown, with the keyboard if it was there.
    bool hadKeyboard = false;
    if (at < m_rows.size()) {
        QFrame *old = m_rows.at(at).frame;
        hadKeyboard = old && old->isAncestorOf(QApplication::focusWidget());
        m_layout->replaceWidget(old, row);
        m_rows[at] = {notice.key, notice.title, row};
        old->hide();
        old->deleteLater();
    } else {
        m_layout->addWidget(row);
        m_rows.append({notice.key, notice.title, row});
    }
    // Shown as a whole: the row's appearance is what a screen reader announces.
    setVisible(true);
    row->setVisible(true);
    if (QWidget *first = hadKeyboard ? TabOrder::inFocusChain(row).value(0) : nullptr)
        first->setFocus(Qt::OtherFocusReason);
    Q_EMIT rowsChanged();
}

QFrame *NoticeBar::makeRow(const Notice &notice) {
    auto *row = new NoticeRow(notice.title, notice.message, this);
    row->setObjectName(QStringLiteral("notice"));
    row->setVisible(false);
    row->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (!notice.title.isEmpty()) {
        auto *title = new QLabel(notice.title, row);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setWordWrap(true);
        texts->addWidget(title);
    }
    auto *message = new QLabel(notice.message, row);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    texts->addWidget(message);
    layout->addLayout(texts, 1);

    QPointer<QFrame> guard(row);
    for (const Action &action : notice.actions) {
        auto *button = new QPushButton(action.title, row);
        // A click answers the notice without taking the keyboard from where the user types.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
        ReturnPresses::install(button);
        button->installEventFilter(this);
        const std::function<void()> handler = action.handler;
        connect(button, &QPushButton::clicked, this, [this, guard, handler] {
            if (guard)
                answer(guard, handler);
        });
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    return row;
}

void NoticeBar::answer(QFrame *row, const std::function<void()> &handler) {
    removeRow(row);
    if (handler)
        handler();
}

void NoticeBar::removeRow(QFrame *row) {
    // Back where it was before the row goes: a row hidden with the keyboard on it would pass it on
    // to the next notice's button.
    if (row && row->isAncestorOf(QApplication::focusWidget()))
        m_focusReturn.giveBack(row);
    m_rows.removeIf([row](const Row &each) { return each.frame == row || !each.frame; });
    if (row) {
        row->hide();
        row->deleteLater();
    }
    if (m_rows.isEmpty())
        setVisible(false);
    Q_EMIT rowsChanged();
}

QStringList NoticeBar::titles() const {
    QStringList titles;
    for (const Row &row : m_rows)
        titles.append(row.title);
    return titles;
}

bool NoticeBar::holdsKeyboard() const {
    const QWidget *focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused);
}

bool NoticeBar::toggleKeyboard() {
    if (holdsKeyboard()) {
        m_focusReturn.giveBack(this);
        return true;
    }
    QFrame *newest = m_rows.isEmpty() ? nullptr : m_rows.constLast().frame.data();
    QWidget *first = newest ? TabOrder::inFocusChain(newest).value(0) : nullptr;
    if (!first)
        return false;
    m_focusReturn.remember(window(), this);
    first->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool NoticeBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_focusReturn.giveBack(this);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace platform

#include "NoticeBar.moc"
