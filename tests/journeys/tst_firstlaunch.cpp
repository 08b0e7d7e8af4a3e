#include "RunningKelvora.h"

#include "platform/ui/Window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace {

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString editorText(QWidget *editor) {
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(editor))
        return rich->toPlainText();
    return {};
}

} // namespace

// A new user's first minutes: the program starts on its document browser, the sample documents
// are in the Kelvora folder, one opens in the editor, and what is typed there is on disk a few
// seconds later without anything being saved by hand.
class FirstLaunchJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openASampleTypeAndFindItOnDisk();

private:
    std::unique_ptr<RunningKelvora> m_kelvora;
};

void FirstLaunchJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
}

void FirstLaunchJourney::cleanup() {
    m_kelvora.reset();
}

void FirstLaunchJourney::openASampleTypeAndFindItOnDisk() {
    RunningKelvora &kelvora = *m_kelvora;
    QCOMPARE(kelvora.windows().size(), 1);
    const QString hello = kelvora.documentsPath() + QStringLiteral("/Hello.txt");
    QVERIFY2(QFile::exists(hello), qPrintable(hello));

    // The browser opens on the Kelvora place, which lists the samples.
    QAccessibleInterface *place =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"));
    QVERIFY2(place, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(place));
    QAccessibleInterface *sample =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello"));
    QVERIFY2(sample, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.find(QAccessible::ListItem, QStringLiteral("Tips & Tricks")));
    sample = kelvora.find(QAccessible::ListItem, QStringLiteral("Hello"));
    QVERIFY(kelvora.doubleClick(sample));

    // The editor shows the sample; a click in its text puts the caret there.
    QAccessibleInterface *text =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY2(text, qPrintable(kelvora.describe()));
    QWidget *editor = RunningKelvora::widgetOf(text);
    QVERIFY(editor);
    QVERIFY(editorText(editor).startsWith(QStringLiteral("Hello, and welcome to Kelvora.")));
    QVERIFY(kelvora.click(text));
    QVERIFY(RunningKelvora::waitFor([editor] { return editor->hasFocus(); }));

    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("\nMy first words here."));
    QVERIFY(editorText(editor).endsWith(QStringLiteral("\nMy first words here.")));

    // Saved by itself a few seconds after the last key.
    QVERIFY(RunningKelvora::waitFor(
        [&] { return readText(hello).endsWith(QStringLiteral("\nMy first words here.")); }, 10000));
    QVERIFY(readText(hello).startsWith(QStringLiteral("Hello, and welcome to Kelvora.")));

    // On screen: the typed line in ink on the paper, and blank paper below it.
    auto *surface = qobject_cast<QTextEdit *>(editor);
    QVERIFY(surface);
    const QRect caret = surface->cursorRect();
    const QRect typedLine = RunningKelvora::placeInWindow(
        surface->viewport(), QRect(0, caret.top(), caret.left(), caret.height()));
    const QRect belowLine = typedLine.translated(0, caret.height() * 2);
    const QColor paper = kelvora.window()->palette().color(QPalette::Window);
    const QImage shot = kelvora.screenshot(QStringLiteral("journey1-first-launch"));
    QVERIFY(RunningKelvora::inkPixels(shot, typedLine, paper) > 200);
    QCOMPARE(RunningKelvora::inkPixels(shot, belowLine, paper), 0);
}

QTEST_MAIN(FirstLaunchJourney)
#include "tst_firstlaunch.moc"
