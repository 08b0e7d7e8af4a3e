#include "StandardInputKeyboard.h"

#include "Notices.h"
#include "RunningKelvora.h"
#include "editor/RecoveryReserve.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The document's text in the active window, when one is shown (read-only too: with link
// detection on, a click on the text begins editing a moment later).
QTextEdit *shownDocument() {
    QWidget *window = QApplication::activeWindow();
    if (!window)
        return nullptr;
    for (QTextEdit *text : window->findChildren<QTextEdit *>()) {
        if (text->isVisible())
            return text;
    }
    return nullptr;
}

// Whether keys typed now go into document.
bool takesKeys(const QTextEdit *document) {
    return !document->isReadOnly() && QApplication::focusWidget() == document &&
           QGuiApplication::focusWindow() == document->window()->windowHandle();
}

// Puts the keyboard focus in the shown document, with one click into its text where the keys go
// elsewhere, as a user does, and waits for it to take them.
bool focusDocument() {
    QTextEdit *document = nullptr;
    if (!QTest::qWaitFor([&document] { return (document = shownDocument()) != nullptr; }, 20000))
        return false;
    if (!takesKeys(document)) {
        QWidget *page = document->viewport();
        QTest::mouseClick(page->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          page->mapTo(page->window(), page->rect().center()));
    }
    const QPointer<QTextEdit> clicked(document);
    return QTest::qWaitFor([clicked] { return clicked && takesKeys(clicked); }, 20000);
}

} // namespace

StandardInputKeyboard::StandardInputKeyboard(QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &StandardInputKeyboard::readCommands);
}

void StandardInputKeyboard::readCommands() {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        // The test is gone: no more commands.
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, count);
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        carryOut(line);
    }
}

void StandardInputKeyboard::carryOut(const QByteArray &line) {
    if (line.startsWith("type ")) {
        if (!focusDocument()) {
            const QWidget *focus = QApplication::focusWidget();
            answer("error no document has the keyboard focus, " +
                   QByteArray(focus ? focus->metaObject()->className() : "nothing") + " has");
            return;
        }
        // A Shift first, which types nothing: the first key sent into a document opened by a
        // link (kelvora://open) was lost here, where keys typed on a real keyboard are not.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Shift);
        RunningKelvora::type(
            QString::fromUtf8(line.mid(5)).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        answer("typed");
    } else if (line == "quit-key") {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Q, Qt::ControlModifier);
        answer("pressed");
    } else if (line == "dumpable") {
        answer("dumpable " + QByteArray::number(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)));
    } else if (line == "alert" || line.startsWith("alert ")) {
        const QString title = QString::fromUtf8(line.mid(6));
        const platform::Alert *alert = nullptr;
        const auto titled = [&title, &alert] {
            for (const platform::Alert *each : platform::Alert::visibleAlerts()) {
                if (title.isEmpty() || each->alertTitle() == title) {
                    alert = each;
                    return true;
                }
            }
            return false;
        };
        if (!QTest::qWaitFor(titled, 20000)) {
            answer("none");
            return;
        }
        const QString shown = alert->alertTitle() + QLatin1Char('\t') + alert->message();
        answer("alert " + shown.toUtf8().replace("\n", "\\n"));
    } else if (line == "alerts") {
        answer("alerts " + QByteArray::number(platform::Alert::visibleAlerts().size()));
    } else if (line == "notices") {
        answer("notices " + QByteArray::number(Notices::shown().size()));
    } else if (line == "return-key") {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        answer("pressed");
    } else if (line == "hold-at-rename") {
        // The words are whole in the room kept for them, which has not moved yet: the process
        // says where, and stays there until it is killed.
        RecoveryReserve::setTestHooks({[](RecoveryReserve::Step, const QString &share) {
            answer("held " + QFile::encodeName(share));
            for (;;)
                ::pause();
        }});
        answer("armed");
    } else if (line == "notice" || line.startsWith("notice ")) {
        const QString title = QString::fromUtf8(line.mid(7));
        Notices::Shown notice;
        const auto titled = [&title, &notice] {
            notice = title.isEmpty() ? Notices::shown().value(0) : Notices::titled(title);
            return notice.row != nullptr;
        };
        if (!QTest::qWaitFor(titled, 20000)) {
            answer("none");
            return;
        }
        const QString shown = notice.title + QLatin1Char('\t') + notice.message;
        answer("notice " + shown.toUtf8().replace("\n", "\\n"));
    } else if (line == "close-window") {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
        answer("closed");
    } else {
        answer("error unknown command");
    }
}

void StandardInputKeyboard::answer(const QByteArray &line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
