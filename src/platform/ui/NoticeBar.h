#pragma once

#include "platform/ui/FocusReturn.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace platform {

// The notices of one window: what happened without the user asking (a conflict, a save that
// failed, damaged settings, what the sync could not do), each a row in a bar at the top of the
// window, above what the window shows, which makes room for it (Window::noticeBar()).
//
// A notice never takes the keyboard: the keys typed as it appears and after go on to where they
// were going, and a click on one of its buttons leaves the keyboard where it is. It stays until
// one of its buttons is pressed on purpose, which takes it away and then runs that button's
// handler. A screen reader announces each notice once, as it appears (an alert). The user turns
// to the notices with F6, which puts the keyboard on the newest one's first button (Tab moves
// between the buttons, Return or Space presses one); F6 again or Escape gives the keyboard back
// to where it was, the notice left standing.
//
// While the window is locked a notice waits, and shows once it is unlocked, if it still holds.
class NoticeBar : public QFrame {
    Q_OBJECT

public:
    struct Action {
        QString title;
        std::function<void()> handler = {};
    };
    struct Notice {
        QString title;
        QString message;
        // In the order shown; the first is the one F6 lands on. None: one "OK".
        QList<Action> actions = {};
        // A notice posted with the key of one still shown takes its place (the same news told
        // again is told once); empty: every notice stands on its own.
        QString key = {};
        // Asked again as the notice is about to show (it may have waited for the unlock): one
        // whose news no longer holds (the user mended what it tells of meanwhile) is not shown.
        // None: it always holds.
        std::function<bool()> stillHolds = {};
    };

    explicit NoticeBar(QWidget *parent = nullptr);
    ~NoticeBar() override;

    // Shows notice below the others (waiting for the unlock of a locked window).
    void post(Notice notice);

    // The notices shown, oldest first.
    QStringList titles() const;

    // Moves the keyboard to the newest notice's first button, remembering where it was; gives it
    // back when it is in the bar already. False when there is no notice to move to.
    bool toggleKeyboard();

Q_SIGNALS:
    // A notice came or went: the bar wants another height.
    void rowsChanged();

private:
    struct Row {
        QString key;
        QString title;
        QPointer<QFrame> frame;
    };

    void place(const Notice &notice);
    QFrame *makeRow(const Notice &notice);
    void answer(QFrame *row, const std::function<void()> &handler);
    void removeRow(QFrame *row);
    bool holdsKeyboard() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QVBoxLayout *m_layout;
    QList<Row> m_rows;
    FocusReturn m_focusReturn;
};

} // namespace platform
