#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The notices that Kelvora's windows show in their notice bars, read as a screen reader reads
// them (an alert named by its title, its message the description) and answered as the user does:
// a mouse click on a button at its place in the window.
namespace Notices {

struct Shown {
    QString title;
    QString message;
    QPointer<QWidget> row;
};

// Every notice shown, window by window, oldest first.
inline QList<Shown> shown() {
    QList<Shown> notices;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QWidget *row : top->findChildren<QWidget *>(QStringLiteral("notice"))) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(row);
            if (!row->isVisible() || !read || read->role() != QAccessible::AlertMessage)
                continue;
            notices.append(
                {read->text(QAccessible::Name), read->text(QAccessible::Description), row});
        }
    }
    return notices;
}

inline QStringList titles() {
    QStringList all;
    for (const Shown &notice : shown())
        all.append(notice.title);
    return all;
}

// The notice shown with this title (no row when there is none).
inline Shown titled(const QString &title) {
    for (const Shown &notice : shown()) {
        if (notice.title == title)
            return notice;
    }
    return {};
}

inline Shown waitFor(const QString &title, int timeoutMs = 5000) {
    Shown found;
    if (!QTest::qWaitFor([&] { return (found = titled(title)).row != nullptr; }, timeoutMs))
        return {};
    return found;
}

// Clicks the notice's button with this title and waits until the notice has gone. False when
// the button is not there, something covers it, or the notice stays.
inline bool answer(const Shown &notice, const QString &button) {
    if (!notice.row)
        return false;
    QAbstractButton *pressed = nullptr;
    for (QAbstractButton *each : notice.row->findChildren<QAbstractButton *>()) {
        if (each->text() == button && each->isVisible())
            pressed = each;
    }
    QWidget *top = pressed ? pressed->window() : nullptr;
    if (!top || !top->windowHandle())
        return false;
    // Where the user sees it: nothing of the window lies over it.
    const QPoint middle = pressed->mapTo(top, pressed->rect().center());
    if (top->childAt(middle) != pressed)
        return false;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, middle);
    const QPointer<QWidget> row = notice.row;
    return QTest::qWaitFor([&] { return !row || !row->isVisible(); }, 5000);
}

} // namespace Notices
