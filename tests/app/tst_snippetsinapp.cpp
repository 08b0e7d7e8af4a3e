#include "RunningKelvora.h"
#include "components/snippets/SnippetTestSupport.h"

#include "app/KelvoraApplication.h"
#include "components/snippets/CompanionAppProbe.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// The snippets as the companion app sends them.
const QJsonObject CompanionSnippets{
    {QStringLiteral("sig"), QStringLiteral("Best regards")},
    {QStringLiteral("ign"), QStringLiteral("IGNITION")},
    {QStringLiteral("addr"), QStringLiteral("1 Main St\nSpringfield")},
    {QStringLiteral("ty"), QJsonObject{{QStringLiteral("expansion"), QStringLiteral("thank you")},
                                       {QStringLiteral("case"), QStringLiteral("adapt")}}},
};

QString textOf(QWidget *widget) {
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return field->text();
    if (auto *view = qobject_cast<QTextEdit *>(widget))
        return view->toPlainText();
    return {};
}

} // namespace

// Snippets in the running application: the companion app's answer to the fetch of the TextExpander
// settings reaches Kelvora through its URL handling, and from then on an abbreviation typed in the
// editor, the search field or the title field expands at the next delimiter, and undo brings it
// back. Turned off in the settings, nothing expands.
class SnippetsInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void typing_data();
    void typing();
    void returnInTheTitleRenamesToTheExpansion();
    void nothingExpandsOnceTurnedOff();

private:
    // The last control of this role and name in reading order: the one of the editor's pane, or
    // of the screen presented over the panes.
    QAccessibleInterface *last(QAccessible::Role role, const QString &name) const;
    QAccessibleInterface *waitForLast(QAccessible::Role role, const QString &name) const;
    bool openSettings();
    bool openTextExpanderSettings();
    bool closeTextExpanderSettings();
    bool switchExpansion();
    // The field of the place, with the keyboard in it and its text selected.
    QWidget *focusPlace(const QString &place);
    bool closeSearch();
    bool restoreTitle();

    std::unique_ptr<RecordingURLOpener> m_desktop;
    std::unique_ptr<RunningKelvora> m_kelvora;
};

QAccessibleInterface *SnippetsInAppTest::last(QAccessible::Role role, const QString &name) const {
    QAccessibleInterface *found = nullptr;
    for (QAccessibleInterface *control : m_kelvora->findAll(role)) {
        if (control->text(QAccessible::Name) == name)
            found = control;
    }
    return found;
}

QAccessibleInterface *SnippetsInAppTest::waitForLast(QAccessible::Role role,
                                                     const QString &name) const {
    QAccessibleInterface *found = nullptr;
    RunningKelvora::waitFor([&] { return (found = last(role, name)) != nullptr; });
    return found;
}

bool SnippetsInAppTest::openSettings() {
    // From the editor with its key command, else with the document browser's button.
    if (QAccessibleInterface *text =
            last(QAccessible::EditableText, QStringLiteral("Document contents"))) {
        if (!m_kelvora->click(text))
            return false;
        m_kelvora->press(Qt::Key_S, Qt::MetaModifier);
        return true;
    }
    return m_kelvora->click(last(QAccessible::Button, QStringLiteral("Settings")));
}

bool SnippetsInAppTest::openTextExpanderSettings() {
    return openSettings() &&
           m_kelvora->click(waitForLast(QAccessible::StaticText, QStringLiteral("TextExpander"))) &&
           waitForLast(QAccessible::StaticText, QStringLiteral("Use TextExpander"));
}

bool SnippetsInAppTest::closeTextExpanderSettings() {
    return m_kelvora->click(last(QAccessible::Button, QStringLiteral("Back"))) &&
           m_kelvora->click(waitForLast(QAccessible::Button, QStringLiteral("Close"))) &&
           RunningKelvora::waitFor(
               [this] { return !last(QAccessible::Button, QStringLiteral("Close")); });
}

bool SnippetsInAppTest::switchExpansion() {
    // The screen's one switch.
    const QList<QAccessibleInterface *> switches = m_kelvora->findAll(QAccessible::CheckBox);
    return switches.size() == 1 && m_kelvora->click(switches.first());
}

QWidget *SnippetsInAppTest::focusPlace(const QString &place) {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *field = nullptr;
    if (place == QLatin1String("editor")) {
        field = last(QAccessible::EditableText, QStringLiteral("Document contents"));
        if (!kelvora.click(field))
            return nullptr;
    } else if (place == QLatin1String("search")) {
        field = last(QAccessible::EditableText, QStringLiteral("Search Document"));
        // The editor's search button opens the bar with the keyboard in the field.
        if (!field && kelvora.click(last(QAccessible::Button, QStringLiteral("Search Document"))))
            field = waitForLast(QAccessible::EditableText, QStringLiteral("Search Document"));
        if (!kelvora.click(field))
            return nullptr;
    } else {
        // A rename with the editor's key command (its title menu offers the same).
        if (!closeSearch() ||
            !kelvora.click(last(QAccessible::EditableText, QStringLiteral("Document contents"))))
            return nullptr;
        kelvora.press(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        field = last(QAccessible::EditableText, QStringLiteral("Document title"));
    }
    QWidget *widget = RunningKelvora::widgetOf(field);
    if (!widget || !RunningKelvora::waitFor([widget] { return widget->hasFocus(); }))
        return nullptr;
    kelvora.press(Qt::Key_A, Qt::ControlModifier);
    return widget;
}

bool SnippetsInAppTest::closeSearch() {
    QAccessibleInterface *search =
        last(QAccessible::EditableText, QStringLiteral("Search Document"));
    if (!search)
        return true;
    // Leaving the emptied field closes the bar.
    if (!m_kelvora->click(search))
        return false;
    m_kelvora->press(Qt::Key_A, Qt::ControlModifier);
    m_kelvora->press(Qt::Key_Backspace);
    return m_kelvora->click(last(QAccessible::EditableText, QStringLiteral("Document contents"))) &&
           RunningKelvora::waitFor([this] {
               return !last(QAccessible::EditableText, QStringLiteral("Search Document"));
           });
}

bool SnippetsInAppTest::restoreTitle() {
    // Back to the document's name, which renames nothing.
    m_kelvora->press(Qt::Key_A, Qt::ControlModifier);
    m_kelvora->type(QStringLiteral("Hello\n"));
    return QFileInfo::exists(m_kelvora->documentsPath() + QStringLiteral("/Hello.txt")) &&
           m_kelvora->click(last(QAccessible::EditableText, QStringLiteral("Document contents")));
}

void SnippetsInAppTest::initTestCase() {
    snippets::CompanionAppProbe::setProbeForTesting([] { return true; });
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    RunningKelvora &kelvora = *m_kelvora;
    // The desktop's part: it records the companion app being opened.
    m_desktop = std::make_unique<RecordingURLOpener>();

    // The user turns expansion on and fetches the snippets.
    QVERIFY2(openTextExpanderSettings(), qPrintable(kelvora.describe()));
    QVERIFY(switchExpansion());
    QAccessibleInterface *fetch =
        waitForLast(QAccessible::StaticText, QStringLiteral("Fetch Snippets"));
    QVERIFY2(fetch, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(fetch));
    QTRY_COMPARE(m_desktop->opened.size(), 1);

    // The companion answers on the callback scheme, which the desktop hands to Kelvora as it
    // hands any link of its schemes: to the running program, through a later launch.
    const QUrl answer(companionAnswer(m_desktop->opened.first(), QStringLiteral("x-success"),
                                      encodedSnippetObject(CompanionSnippets)));
    QCOMPARE(answer.scheme(), QStringLiteral("kelvora-get-snippets-xc"));
    const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
        platform::LaunchMessage{QDir::currentPath(), {answer.toString(QUrl::FullyEncoded)}});
    QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
    QVERIFY2(waitForLast(QAccessible::StaticText, QStringLiteral("Update Snippets")),
             qPrintable(kelvora.describe()));
    QVERIFY(closeTextExpanderSettings());

    // The first sample document in the editor.
    QVERIFY(
        kelvora.click(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"))));
    QVERIFY(kelvora.doubleClick(
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello"))));
    QVERIFY(kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents")));
}

void SnippetsInAppTest::cleanupTestCase() {
    m_kelvora.reset();
    m_desktop.reset();
    snippets::CompanionAppProbe::setProbeForTesting({});
}

void SnippetsInAppTest::typing_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("undone"); // none: nothing to undo

    for (const char *place : {"editor", "search", "title"}) {
        const bool editor = qstrcmp(place, "editor") == 0;
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(place, name))) << place;
        };
        row("plain text") << "sig "
                          << "Best regards "
                          << "sig ";
        if (editor)
            row("multi-line") << "addr\n"
                              << "1 Main St\nSpringfield\n"
                              << "addr\n";
        else
            row("multi-line") << "addr."
                              << "1 Main St Springfield."
                              << "addr.";
        row("inside a word") << "design "
                             << "design " << QString();
        row("case variant of a case-sensitive one") << "Sig, "
                                                    << "Sig, " << QString();
        row("case variant of an adapting one") << "TY!"
                                               << "THANK YOU!"
                                               << "TY!";
    }
}

void SnippetsInAppTest::typing() {
    QFETCH(QString, place);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, undone);
    RunningKelvora &kelvora = *m_kelvora;
    QWidget *field = focusPlace(place);
    QVERIFY2(field, qPrintable(kelvora.describe()));
    kelvora.type(typed);
    QCOMPARE(textOf(field), text);
    if (!undone.isNull()) {
        kelvora.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textOf(field), undone);
    }
    if (place == QLatin1String("title"))
        QVERIFY(restoreTitle());
}

void SnippetsInAppTest::returnInTheTitleRenamesToTheExpansion() {
    QVERIFY(focusPlace(QStringLiteral("title")));
    m_kelvora->type(QStringLiteral("sig\n"));
    const QString documents = m_kelvora->documentsPath();
    QVERIFY(RunningKelvora::waitFor(
        [&] { return QFileInfo::exists(documents + QStringLiteral("/Best regards.txt")); }));
    QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/Hello.txt")));
    QVERIFY(focusPlace(QStringLiteral("title")));
    QVERIFY(restoreTitle());
}

void SnippetsInAppTest::nothingExpandsOnceTurnedOff() {
    QVERIFY2(openTextExpanderSettings(), qPrintable(m_kelvora->describe()));
    QVERIFY(switchExpansion());
    QVERIFY(waitForLast(QAccessible::StaticText, QStringLiteral("Expansion disabled")));
    QVERIFY(closeTextExpanderSettings());
    for (const QString &place :
         {QStringLiteral("editor"), QStringLiteral("search"), QStringLiteral("title")}) {
        QWidget *field = focusPlace(place);
        QVERIFY2(field, qPrintable(place));
        m_kelvora->type(QStringLiteral("sig "));
        QCOMPARE(textOf(field), QStringLiteral("sig "));
        if (place == QLatin1String("title"))
            QVERIFY(restoreTitle());
    }
}

QTEST_MAIN(SnippetsInAppTest)
#include "tst_snippetsinapp.moc"
