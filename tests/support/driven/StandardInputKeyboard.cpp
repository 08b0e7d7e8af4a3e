#include "StandardInputKeyboard.h"

#include "Notices.h"
#include "RunningKelvora.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The document's text in the active window, when one is shown.
QTextEdit *shownDocument() {
    QWidget *window = QApplication::activeWindow();
    if (!window)
        return nullptr;
    for (QTextEdit *text : window->findChildren<QTextEdit *>()) {
        if (text->isVisible() && !text->isReadOnly())
            return text;
    }
    return nullptr;
}

// Puts the keyboard focus in the shown document, with a click into its text where the focus is
// elsewhere, as a user does.
bool focusDocument() {
    QTextEdit *document = shownDocument();
    if (!document)
        return false;
    if (QApplication::focusWidget() != document) {
        QWidget *page = document->viewport();
        QTest::mouseClick(page->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          page->mapTo(page->window(), page->rect().center()));
    }
    return QApplication::focusWidget() == document;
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
        if (!QTest::qWaitFor(focusDocument, 20000)) {
            const QWidget *focus = QApplication::focusWidget();
            answer("error no document has the keyboard focus, " +
                   QByteArray(focus ? focus->metaObject()->className() : "nothing") + " has");
            return;
        }
        RunningKelvora::type(
            QString::fromUtf8(line.mid(5)).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        answer("typed");
    } else if (line == "quit-key") {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Q, Qt::ControlModifier);
        answer("pressed");
    } else if (line == "dumpable") {
        answer("dumpable " + QByteArray::number(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)));
    } else if (line == "alert") {
        if (!QTest::qWaitFor([] { return !platform::Alert::visibleAlerts().isEmpty(); }, 20000)) {
            answer("none");
            return;
        }
        const platform::Alert *alert = platform::Alert::visibleAlerts().constFirst();
        const QString shown = alert->alertTitle() + QLatin1Char('\t') + alert->message();
        answer("alert " + shown.toUtf8().replace("\n", "\\n"));
    } else if (line == "notice") {
        Notices::Shown notice;
        if (!QTest::qWaitFor([&notice] { return (notice = Notices::shown().value(0)).row; },
                             20000)) {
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
