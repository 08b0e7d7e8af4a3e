#include "editor/RunningApplication.h"

#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/RecoveryReserve.h"
#include "editor/WritingAids.h"
#include "platform/Sandbox.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/views/BrowserView.h"
#include "shell/views/MarginScrollView.h"
#include "store/PathController.h"

#include "NextTurn.h"
#include "Notices.h"
#include "WithoutAccessOverride.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <sys/stat.h>

namespace {

// Presses an alert's button and waits until it has gone from the window.
bool answer(platform::Alert *alert, const QString &button) {
    QPointer<QWidget> shown = alert->view();
    return alert->pressButton(button) &&
           QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 5000);
}

// The permission bits of the file at path (-1 when there is none).
int modeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                     : -1;
}

// The files of folder other than the one named.
QStringList othersIn(const QString &folder, const QString &name) {
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.removeAll(name);
    return files;
}

const QByteArray Windows1252Text("Caf\xE9 au lait.\n");
const QString Typed = QStringLiteral(" \u0142 more words");
const QString TypedText = QStringLiteral("Caf\u00E9 au lait.") + Typed + QStringLiteral("\n");

} // namespace

// Edits that cannot be saved are never lost: in the running application, a save that fails
// (a text its file's encoding cannot hold, a link in the file's place) leaves the text in the
// editor, says so once, and every way of leaving it puts the text in a recovery copy and says
// where. A text that the encoding cannot hold is offered to be saved as UTF-8. A document that
// cannot be changed in its place goes to a recovery copy at the first failed save, and the
// editor goes on there. An outside document that could not be read stays read-only whatever the
// user tries.
class EditorRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failedSaveThenLeaving_data();
    void failedSaveThenLeaving();
    void textOutsideTheEncodingSavesAsUtf8WhenAsked();
    void readOnlyDocumentGoesOnInACopy_data();
    void readOnlyDocumentGoesOnInACopy();
    void textKeptNowhereKeepsTheWindowOpen();
    void roomThatCannotBeKeptAgainIsToldOnce();
    void unreadableOutsideDocumentStaysReadOnly_data();
    void unreadableOutsideDocumentStaysReadOnly();

private:
    // Opens a local document and types Typed at the end of its first line.
    editor::FileViewController *openAndType(const QString &path);

    RunningApplication m_app;
};

void EditorRecoveryTest::init() {
    QVERIFY(m_app.launch());
    QVERIFY(m_app.showWindow());
}

void EditorRecoveryTest::cleanup() {
    m_app.terminate();
}

editor::FileViewController *EditorRecoveryTest::openAndType(const QString &path) {
    if (!m_app.root()->openItem(path, false))
        return nullptr;
    editor::FileViewController *editor = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            editor = m_app.shownEditor();
            return editor && editor->path() == path && !editor->fileView()->text().isEmpty();
        },
        5000);
    if (!shown)
        return nullptr;
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    view->setSelectedRange({view->text().indexOf(QLatin1Char('\n')), 0});
    m_app.type(Typed);
    return editor;
}

void EditorRecoveryTest::failedSaveThenLeaving_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("leaving");
    for (const QString &failure : {QStringLiteral("encoding"), QStringLiteral("symbolic link")}) {
        for (const QString &leaving : {QStringLiteral("another document opened in its place"),
                                       QStringLiteral("window closed"), QStringLiteral("quit")}) {
            QTest::addRow("%s, %s", qPrintable(failure), qPrintable(leaving)) << failure << leaving;
        }
    }
}

void EditorRecoveryTest::failedSaveThenLeaving() {
    QFETCH(QString, failure);
    QFETCH(QString, leaving);
    const QString folder = m_app.store()->localRoot() + QStringLiteral("/Drafts");
    const QString path = folder + QStringLiteral("/Letter.txt");
    const bool encoding = failure == QLatin1String("encoding");
    const QByteArray original =
        encoding ? Windows1252Text : QStringLiteral("Caf\u00E9 au lait.\n").toUtf8();
    QVERIFY(RunningApplication::writeBytes(path, original));
    // A document its owner keeps from others: so is every copy of its text.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // A document the folder list shows from the start.
    const QString otherPath = m_app.store()->localRoot() + QStringLiteral("/Hello.txt");
    QVERIFY(RunningApplication::writeBytes(otherPath, "another document"));

    QPointer<editor::FileViewController> editor = openAndType(path);
    QVERIFY(editor);
    if (failure == QLatin1String("symbolic link")) {
        // While it is open, the document becomes a link to a file elsewhere (with the same
        // text), which Kelvora never writes through: a failure no user's rights get around.
        const QString target =
            m_app.sandbox().writeFile(QStringLiteral("Elsewhere/Letter.txt"), original);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
    }
    QCOMPARE(editor->fileView()->text(), TypedText);
    // The autosave fails and says so; the text stays in the editor, unsaved.
    QSignalSpy failures(editor->session(), encoding ? &editor::DocumentSession::encodingTooNarrow
                                                    : &editor::DocumentSession::saveFailed);
    QTRY_VERIFY_WITH_TIMEOUT(editor->session()->lastSaveError(), 6000);
    QTRY_COMPARE(Notices::shown().size(), 1);
    QVERIFY(Notices::answer(Notices::shown().constFirst(),
                            encoding ? QStringLiteral("Not Now") : QStringLiteral("OK")));
    QVERIFY(editor->session()->hasUnsavedChanges());
    QCOMPARE(RunningApplication::readBytes(path), original);
    // Typing on meets the same failure at the next autosave, which the user has been told of.
    m_app.type(QStringLiteral("!"));
    m_app.press(Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 2, 6000);
    QVERIFY(Notices::shown().isEmpty());
    QCOMPARE(editor->fileView()->text(), TypedText);

    if (leaving == QLatin1String("window closed")) {
        m_app.window()->close();
    } else if (leaving == QLatin1String("quit")) {
        m_app.quit();
    } else {
        // From its row in the folder list.
        RunningKelvora &running = m_app.running();
        QAccessibleInterface *row =
            running.waitForControl(QAccessible::ListItem, QStringLiteral("Hello, document"));
        QVERIFY2(row, qPrintable(running.describe()));
        QVERIFY(running.click(row));
    }

    const QStringList copies = othersIn(folder, QStringLiteral("Letter.txt"));
    QCOMPARE(copies.size(), 1);
    const QString copy = copies.constFirst();
    QVERIFY2(copy.startsWith(QStringLiteral("Letter (")) && copy.endsWith(QStringLiteral(".txt")),
             qPrintable(copy));
    QCOMPARE(RunningApplication::readBytes(folder + QLatin1Char('/') + copy), TypedText.toUtf8());
    QCOMPARE(modeOf(folder + QLatin1Char('/') + copy), 0600);
    QCOMPARE(RunningApplication::readBytes(path), original);
    QCOMPARE(QFileInfo(path).isSymLink(), failure == QLatin1String("symbolic link"));
    if (leaving.startsWith(QLatin1String("another document"))) {
        // Still in the window: the user is told where the text went.
        const Notices::Shown notice =
            Notices::waitFor(QStringLiteral("“Letter.txt” Could Not Be Saved"));
        QVERIFY(notice.row);
        QVERIFY2(notice.message.contains(copy), qPrintable(notice.message));
        QVERIFY(notice.message.contains(folder));
        // It leaves the keyboard to the document opened in its place: typing goes on there at
        // once, and the notice stays until it is answered.
        editor::FileViewController *other = nullptr;
        QTRY_VERIFY((other = m_app.shownEditor()) && other->path() == otherPath &&
                    other->fileView()->isFirstResponder());
        m_app.type(QStringLiteral("Then "));
        QTRY_VERIFY2(other->fileView()->text().contains(QStringLiteral("Then ")),
                     qPrintable(other->fileView()->text()));
        QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    }
}

void EditorRecoveryTest::textOutsideTheEncodingSavesAsUtf8WhenAsked() {
    const QString path = m_app.store()->localRoot() + QStringLiteral("/Drafts/Letter.txt");
    QVERIFY(RunningApplication::writeBytes(path, Windows1252Text));
    editor::FileViewController *editor = openAndType(path);
    QVERIFY(editor);

    const Notices::Shown offer =
        Notices::waitFor(QStringLiteral("Save “Letter.txt” as UTF-8?"), 6000);
    QVERIFY(offer.row);
    QVERIFY2(offer.message.contains(QStringLiteral("U+0142")), qPrintable(offer.message));
    QCOMPARE(RunningApplication::readBytes(path), Windows1252Text);
    QVERIFY(Notices::answer(offer, QStringLiteral("Save as UTF-8")));
    QTRY_COMPARE(RunningApplication::readBytes(path), TypedText.toUtf8());
    QVERIFY(!editor->session()->hasUnsavedChanges());
    QCOMPARE(editor->session()->encoding(), StringAdditions::TextEncoding::UTF8);

    // It stays UTF-8: a character Windows-1252 has (é) and one it has not (ł) alike.
    editor->fileView()->becomeFirstResponder();
    editor->fileView()->setSelectedRange({0, 0});
    m_app.type(QStringLiteral("\u00E9\u0142 "));
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(path),
                              (QStringLiteral("\u00E9\u0142 ") + TypedText).toUtf8(), 6000);
    QVERIFY(Notices::shown().isEmpty());
    QCOMPARE(othersIn(QFileInfo(path).absolutePath(), QStringLiteral("Letter.txt")), QStringList());
}

void EditorRecoveryTest::readOnlyDocumentGoesOnInACopy_data() {
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<bool>("copyBeside");
    QTest::newRow("read-only file") << false << true;
    QTest::newRow("read-only folder") << true << false;
}

void EditorRecoveryTest::readOnlyDocumentGoesOnInACopy() {
    QFETCH(bool, folderReadOnly);
    QFETCH(bool, copyBeside);
    const QString documents = m_app.store()->localRoot();
    const QString folder = documents + QStringLiteral("/Drafts");
    const QString path = folder + QStringLiteral("/Letter.txt");
    const QByteArray original = QStringLiteral("Caf\u00E9 au lait.\n").toUtf8();
    QVERIFY(RunningApplication::writeBytes(path, original));
    // A document its owner keeps from others, read-only or in a read-only folder.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QString locked = folderReadOnly ? folder : path;
    const QFile::Permissions before = QFile::permissions(locked);
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, before); });
    QVERIFY(QFile::setPermissions(locked, folderReadOnly ? QFile::ReadOwner | QFile::ExeOwner |
                                                               QFile::ReadGroup | QFile::ExeGroup
                                                         : QFile::ReadOwner));
    // Root's rights would get round the mode.
    const WithoutAccessOverride asTheUser;

    QPointer<editor::FileViewController> editor = openAndType(path);
    QVERIFY(editor);
    // The first autosave fails: the text goes to a copy at once, the editor goes on there, and
    // one notice says why and where.
    QTRY_VERIFY_WITH_TIMEOUT(editor->path() != path, 6000);
    const QString copy = editor->path();
    QCOMPARE(QFileInfo(copy).absolutePath(), copyBeside ? folder : documents);
    QVERIFY2(QFileInfo(copy).fileName().startsWith(QStringLiteral("Letter (")), qPrintable(copy));
    QCOMPARE(RunningApplication::readBytes(copy), TypedText.toUtf8());
    // The copy is the owner's alone as the document is, and theirs to write in.
    QCOMPARE(modeOf(copy), 0600);
    QCOMPARE(RunningApplication::readBytes(path), original);
    QVERIFY(!editor->session()->hasUnsavedChanges());
    QTRY_COMPARE(Notices::shown().size(), 1);
    const Notices::Shown notice = Notices::shown().constFirst();
    QCOMPARE(notice.title, QStringLiteral("“Letter.txt” Cannot Be Changed"));
    QVERIFY2(notice.message.contains(QStringLiteral("cannot be changed in its place")),
             qPrintable(notice.message));
    QVERIFY2(notice.message.contains(QFileInfo(copy).fileName()), qPrintable(notice.message));
    QVERIFY(notice.message.contains(QFileInfo(copy).absolutePath()));
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));

    // Typing goes on into the copy, with no notice again; the document stays as it was.
    m_app.type(QStringLiteral(" Still here."));
    const QString more = TypedText.chopped(1) + QStringLiteral(" Still here.\n");
    QCOMPARE(editor->fileView()->text(), more);
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(copy), more.toUtf8(), 6000);
    QCOMPARE(editor->path(), copy);
    QVERIFY(Notices::shown().isEmpty());
    QCOMPARE(RunningApplication::readBytes(path), original);
    // One copy, wherever it went.
    const QStringList copies{QStringLiteral("Letter (*")};
    QCOMPARE(QDir(folder).entryList(copies, QDir::Files) +
                 QDir(documents).entryList(copies, QDir::Files),
             QStringList{QFileInfo(copy).fileName()});
}

void EditorRecoveryTest::textKeptNowhereKeepsTheWindowOpen() {
    const QString documents = m_app.store()->localRoot();
    const QString folder = documents + QStringLiteral("/Drafts");
    const QString path = folder + QStringLiteral("/Letter.txt");
    const QByteArray original = QStringLiteral("Caf\u00E9 au lait.\n").toUtf8();
    QVERIFY(RunningApplication::writeBytes(path, original));
    QPointer<editor::FileViewController> editor = openAndType(path);
    QVERIFY(editor);
    // No place takes a copy: the document's folder, Documents, the cache and runtime folders, and
    // the room kept in advance on Documents' disk (its file gone, and none made again).
    const QString reserve = platform::Sandbox::recoveryReservePath();
    const QString reserved = RecoveryReserve::recoveredTextsFolder();
    QVERIFY(QDir().mkpath(reserved));
    for (const QString &share : QDir(reserve).entryList({QStringLiteral("share-*")}))
        QVERIFY(QFile::remove(reserve + QLatin1Char('/') + share));
    const QStringList places{folder,   documents, platform::Sandbox::cachesPath(),
                             reserved, reserve,   platform::Sandbox::runtimePath()};
    const auto unlock = qScopeGuard([&] {
        for (const QString &place : places)
            QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    for (const QString &place : places) {
        QVERIFY(QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner));
    }
    const WithoutAccessOverride asTheUser;
    // The first save finds no place for the text: the user is told it is only in the window.
    QTRY_COMPARE_WITH_TIMEOUT(Notices::shown().size(), 1, 6000);
    const Notices::Shown notice = Notices::shown().constFirst();
    QCOMPARE(notice.title, QStringLiteral("“Letter.txt” Could Not Be Saved"));
    QVERIFY2(notice.message.contains(QStringLiteral("only in this window")),
             qPrintable(notice.message));
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    QCOMPARE(editor->path(), path);
    QVERIFY(editor->session()->hasUnsavedChanges());

    // Closing the window keeps it open, and says why, in answer to that step.
    m_app.window()->close();
    QVERIFY(m_app.window()->isVisible());
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().constFirst();
    QVERIFY2(alert->message().contains(QStringLiteral("stays open")), qPrintable(alert->message()));
    QVERIFY(answer(alert, QStringLiteral("OK")));
    QVERIFY(editor);
    QCOMPARE(editor->fileView()->text(), TypedText);
    QCOMPARE(RunningApplication::readBytes(path), original);

    // With room at the top of Documents, the window closes and the text is there.
    QVERIFY(
        QFile::setPermissions(documents, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_app.window()->close();
    QVERIFY(!m_app.window()->isVisible());
    const QStringList copies =
        QDir(documents).entryList({QStringLiteral("Letter (*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(RunningApplication::readBytes(documents + QLatin1Char('/') + copies.constFirst()),
             TypedText.toUtf8());
}

// The room kept for the document's text went (its folder removed) and cannot be made again: the
// save that finds it gone says so, once, while the typing and the saves go on; with room to make
// it again, the next save does.
void EditorRecoveryTest::roomThatCannotBeKeptAgainIsToldOnce() {
    const QString path = m_app.store()->localRoot() + QStringLiteral("/Letter.txt");
    QVERIFY(RunningApplication::writeBytes(path, QStringLiteral("Caf\u00E9 au lait.\n").toUtf8()));
    QPointer<editor::FileViewController> editor = openAndType(path);
    QVERIFY(editor);
    const QString reserve = platform::Sandbox::recoveryReservePath();
    // Neither its place nor the other one beside Documents takes a new folder.
    const QString library = QFileInfo(reserve).absolutePath();
    const QStringList places{library, QFileInfo(library).absolutePath()};
    QVERIFY(QDir(reserve).removeRecursively());
    const auto unlock = qScopeGuard([&] {
        for (const QString &place : places)
            QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    for (const QString &place : places)
        QVERIFY(QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner));
    std::optional<WithoutAccessOverride> asTheUser(std::in_place);

    QTRY_COMPARE_WITH_TIMEOUT(Notices::shown().size(), 1, 6000);
    const Notices::Shown notice = Notices::shown().constFirst();
    QCOMPARE(notice.title, QStringLiteral("Room for Unsaved Text"));
    QVERIFY2(notice.message.startsWith(
                 QStringLiteral("No room could be kept on the disk that holds Documents for a "
                                "copy of “Letter.txt”")),
             qPrintable(notice.message));
    QCOMPARE(RunningApplication::readBytes(path), TypedText.toUtf8());
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));

    m_app.type(QStringLiteral("Saved again."));
    QTRY_VERIFY_WITH_TIMEOUT(RunningApplication::readBytes(path).contains("Saved again."), 6000);
    // What the save met is told in the turn after it.
    QVERIFY(waitForNextTurn());
    QVERIFY(Notices::shown().isEmpty());

    asTheUser.reset();
    for (const QString &place : places)
        QVERIFY(
            QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_app.type(QStringLiteral(" With room."));
    QTRY_VERIFY_WITH_TIMEOUT(QDir(reserve).entryList({QStringLiteral("share-*")}).size() == 1,
                             6000);
    QVERIFY(waitForNextTurn());
    QVERIFY(Notices::shown().isEmpty());
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());
}

void EditorRecoveryTest::unreadableOutsideDocumentStaysReadOnly_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("margin click") << QStringLiteral("margin");
    QTest::newRow("click in link mode") << QStringLiteral("link click");
    QTest::newRow("link detection turned off") << QStringLiteral("links off");
    QTest::newRow("return in the title") << QStringLiteral("return");
}

void EditorRecoveryTest::unreadableOutsideDocumentStaysReadOnly() {
    QFETCH(QString, road);
    const QByteArray latin1("Caf\xE9");
    const QString path = m_app.sandbox().writeFile(QStringLiteral("Elsewhere/Latin.txt"), latin1);
    shell::DocumentBrowserScreen *browser = m_app.scene()->documentBrowserViewController();
    QVERIFY(browser);
    m_app.window()->setRootViewController(dynamic_cast<platform::ViewController *>(browser));
    browser->presentDocumentAtURL(QUrl::fromLocalFile(path));
    QPointer<editor::FileViewController> editor;
    shell::BrowserViewController *pane = nullptr;
    QTRY_VERIFY((editor = m_app.shownEditor(&pane)));
    // It cannot be read: the user is told, and nothing of it is shown.
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().constFirst()->message().contains("UTF-8"));
    QVERIFY(answer(platform::Alert::visibleAlerts().constFirst(), QStringLiteral("OK")));
    editor::FileView *view = editor->fileView();
    QVERIFY(view->text().isEmpty());
    QVERIFY(!view->isEditable());

    if (road == QLatin1String("margin")) {
        shell::MarginScrollView *margin = pane->browserView()->rightMarginScrollView();
        m_app.clickAt(margin, margin->rect().center());
    } else if (road == QLatin1String("link click")) {
        RunningApplication::switchLinkDetection(true);
        m_app.clickAt(view, view->rect().center());
        // A click on plain text in link mode begins editing a moment later: what follows is
        // checked once that moment has come.
        QVERIFY(view->writingAids()->hasPendingBeginEditing());
        QTRY_VERIFY(!view->writingAids()->hasPendingBeginEditing());
    } else if (road == QLatin1String("links off")) {
        RunningApplication::switchLinkDetection(true);
        RunningApplication::switchLinkDetection(false);
        m_app.clickAt(view, view->rect().center());
    } else {
        editor->rename(nullptr);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        m_app.press(Qt::Key_Return);
    }
    QTRY_VERIFY(view->isFirstResponder());
    QVERIFY(!view->isEditable());
    m_app.type(QStringLiteral("typed words"));
    m_app.press(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(view->text().isEmpty());
    QVERIFY(!editor->session()->hasUnsavedChanges());

    // "Done" leaves the file as it was, and writes nothing anywhere else.
    editor->goDBVC();
    QTRY_VERIFY(!editor || !m_app.shownEditor());
    QCOMPARE(RunningApplication::readBytes(path), latin1);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("Latin.txt")});
    RunningApplication::switchLinkDetection(false);
}

QTEST_MAIN(EditorRecoveryTest)
#include "tst_editorrecovery.moc"
