#include "FakeClock.h"
#include "Notices.h"
#include "TestSandbox.h"
#include "Watchdog.h"
#include "WithoutAccessOverride.h"

#include "editor/DocumentFiles.h"
#include "editor/DocumentSession.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/PathControllerDocumentStore.h"
#include "editor/RecoveryReserve.h"
#include "platform/NotificationCenter.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"
#include "store/SyncController.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A sandbox with a real document store over its Documents folder, an editor for one file on a
// clock the test moves, and the store's change reports and sync requests as they come.
struct Editing {
    TestSandbox sandbox;
    QString root;
    std::unique_ptr<PathController> paths;
    SyncController *sync = nullptr; // the store's engine (a child of paths)
    std::unique_ptr<editor::PathControllerDocumentStore> store;
    FakeClock clock;
    QStringList syncRequests;
    QStringList created;
    QStringList modified;
    QObject observer;
    std::unique_ptr<editor::FileViewController> editor;

    Editing() {
        root = sandbox.path() + QStringLiteral("/Documents");
        QDir().mkpath(root);
        paths = PathController::create(root);
        sync = new SyncController(*paths, PathController::dropboxClientsManager());
        // The folder requests are recorded here in place of the engine's queues.
        paths->setFolderSyncRequestHandler(
            [this](const QString &folder) { syncRequests.append(folder); });
        store = std::make_unique<editor::PathControllerDocumentStore>(paths.get());
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, PathsChangedNotification, [this](const platform::Notification &note) {
                created += note.userInfo.value(CreatedPathsKey).toStringList();
                modified += note.userInfo.value(ModifiedPathsKey).toStringList();
            });
        platform::UserDefaults::standard().setBool(SyncAutomaticallyDefaultsKey, true);
    }

    ~Editing() { editor.reset(); }

    QString file(const QString &name) const { return root + QLatin1Char('/') + name; }

    // Opens the editor as a pane would and lets the first pass run.
    editor::FileViewController *open(const QString &path) {
        editor = std::make_unique<editor::FileViewController>(path, store.get(), &clock);
        editor->fileView()->resize(500, 400);
        editor->viewWillAppear(false);
        editor->viewDidLoad();
        QCoreApplication::processEvents();
        return editor.get();
    }

    editor::FileView *view() const { return editor->fileView(); }

    // Types at a text offset as the user would.
    void typeAt(qsizetype offset, const QString &text) {
        view()->setSelectedRange({offset, 0});
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
            QCoreApplication::sendEvent(view()->textEdit(), &press);
            QCoreApplication::sendEvent(view()->textEdit(), &release);
        }
    }

    // Lets the store post its coalesced report.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

class FileViewControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLoadShowsTheFileAndWritesNothing_data();
    void firstLoadShowsTheFileAndWritesNothing();
    void editsAutosaveThreeSecondsAfterTheLastChange();
    void savesKeepTheFileEncoding_data();
    void savesKeepTheFileEncoding();
    void savesAskForSyncByTheRule_data();
    void savesAskForSyncByTheRule();
    void changeOnDiskMergesIntoTheView();
    void overlappingChangesGoToAConflictCopy();
    void conflictWithoutACopyNameKeepsEverythingConsistent();
    void undoneEditNeitherMarksNorRearms();
    void failedWriteKeepsTheBaseAndTheEdits();
    void goneFileWithoutEditsClosesTheEditor_data();
    void goneFileWithoutEditsClosesTheEditor();
    void goneFileWithEditsGoesToARecoveryCopy_data();
    void goneFileWithEditsGoesToARecoveryCopy();
    void leavingSavesAtOnce_data();
    void leavingSavesAtOnce();
    void unsavableTextGoesToARecoveryCopyOnTheWayOut_data();
    void unsavableTextGoesToARecoveryCopyOnTheWayOut();
    void recoveryCopyGoesToTheNextPlaceWithRoom_data();
    void recoveryCopyGoesToTheNextPlaceWithRoom();
    void recoveredTextsComeBackIntoDocuments();
    void onlyCopiesKelvoraWroteComeBack_data();
    void onlyCopiesKelvoraWroteComeBack();
    void droppedTextReplacesTheSelection();
    void liveWordCountText_data();
    void liveWordCountText();
};

void FileViewControllerTest::firstLoadShowsTheFileAndWritesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("crlf, no-break spaces, separators")
        << QByteArray("one\r\ntwo\xC2\xA0three\rfour\xE2\x80\xA8"
                      "five\n")
        << QStringLiteral("one\r\ntwo\u00A0three\rfour\u2028five\n");
    QTest::newRow("utf-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBFmark") << QStringLiteral("mark");
    QTest::newRow("windows-1252") << QByteArray("caf\xE9 \x80")
                                  << QStringLiteral("caf\u00E9 \u20AC");
}

void FileViewControllerTest::firstLoadShowsTheFileAndWritesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, bytes);
    const QDateTime before = QFileInfo(path).lastModified();
    editing.open(path);
    QCOMPARE(editing.view()->text(), text);
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
    QVERIFY(!editing.editor->session()->isAutosaveArmed());
    QCOMPARE(editing.editor->session()->baseText(), std::optional<QString>(text));
    editing.settle();
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), before);
    QVERIFY(editing.modified.isEmpty() && editing.created.isEmpty());
}

void FileViewControllerTest::editsAutosaveThreeSecondsAfterTheLastChange() {
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    const QByteArray original("first\r\nsecond\xC2\xA0line\r\nthird");
    writeBytes(path, original);
    editing.open(path);

    editing.typeAt(5, QStringLiteral("!"));
    QVERIFY(editing.editor->session()->hasUnsavedChanges());
    editing.clock.advance(2000);
    // Another keystroke restarts the wait.
    editing.typeAt(6, QStringLiteral("?"));
    editing.clock.advance(2999);
    QCOMPARE(readBytes(path), original);
    editing.clock.advance(1);
    QCOMPARE(readBytes(path), QByteArray("first!?\r\nsecond\xC2\xA0line\r\nthird"));
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
    QVERIFY(!editing.editor->session()->isAutosaveArmed());
    editing.settle();
    QCOMPARE(editing.modified, QStringList{path});
    QVERIFY(editing.created.isEmpty());
}

void FileViewControllerTest::savesKeepTheFileEncoding_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("utf-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9")
                                                  << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9!");
    QTest::newRow("utf-16 little-endian")
        << QByteArray("\xFF\xFEh\0i\0", 6) << QByteArray("\xFF\xFEh\0i\0!\0", 8);
    QTest::newRow("utf-16 big-endian")
        << QByteArray("\xFE\xFF\0h\0i", 6) << QByteArray("\xFE\xFF\0h\0i\0!", 8);
    QTest::newRow("windows-1252") << QByteArray("\x93quoted\x94") << QByteArray("\x93quoted\x94!");
}

void FileViewControllerTest::savesKeepTheFileEncoding() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Editing editing;
    const QString path = editing.file(QStringLiteral("Encoded.txt"));
    writeBytes(path, before);
    editing.open(path);
    editing.typeAt(editing.view()->textLength(), QStringLiteral("!"));
    editing.clock.advance(3000);
    QCOMPARE(readBytes(path), after);
}

void FileViewControllerTest::savesAskForSyncByTheRule_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("spinnerFlag");
    QTest::addColumn<bool>("expectSync");
    QTest::newRow("automatic, folder made") << true << true << true;
    QTest::newRow("automatic, folder refused") << true << false << false;
    QTest::newRow("manual") << false << true << false;
}

void FileViewControllerTest::savesAskForSyncByTheRule() {
    QFETCH(bool, automatic);
    QFETCH(bool, spinnerFlag);
    QFETCH(bool, expectSync);
    // The host of the editor's window (the application delegate without window scenes): its
    // spinner flag lets a save ask for a sync.
    shell::ApplicationController host;
    Editing editing;
    const QString path = editing.file(QStringLiteral("Folder/Note.txt"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeBytes(path, "text");
    platform::UserDefaults::standard().setBool(SyncAutomaticallyDefaultsKey, automatic);
    host.setBringSyncSpinnerView(spinnerFlag);
    editing.open(path);
    editing.typeAt(4, QStringLiteral("s"));
    editing.clock.advance(3000);
    QCOMPARE(readBytes(path), QByteArray("texts"));
    QCOMPARE(editing.syncRequests,
             expectSync ? QStringList{QFileInfo(path).absolutePath()} : QStringList());
}

void FileViewControllerTest::changeOnDiskMergesIntoTheView() {
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "alpha line\nbeta line\ngamma line\n");
    editing.open(path);
    // An unsaved edit at the end, with the caret after it.
    editing.typeAt(31, QStringLiteral(" edited"));
    QCOMPARE(editing.view()->selectedRange(), (platform::TextRange{38, 0}));
    // Someone else changes the first line.
    writeBytes(path, "ALPHA LINE, longer\nbeta line\ngamma line\n");
    editing.editor->syncViewWithDisk(true);
    const QString merged = QStringLiteral("ALPHA LINE, longer\nbeta line\ngamma line edited\n");
    QCOMPARE(editing.view()->text(), merged);
    QCOMPARE(readBytes(path), merged.toUtf8());
    // The caret moved with its text.
    QCOMPARE(editing.view()->selectedRange(), (platform::TextRange{38 + 8, 0}));
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
    QCOMPARE(editing.editor->path(), path);
    // A change on disk that the view already holds changes nothing.
    editing.editor->syncViewWithDisk(true);
    QCOMPARE(editing.view()->text(), merged);
}

void FileViewControllerTest::overlappingChangesGoToAConflictCopy() {
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "The quick brown fox jumps.\n");
    editing.open(path);
    editing.view()->setSelectedRange({4, 15});
    editing.view()->replaceRange({4, 15}, QStringLiteral("slow grey cat"));
    writeBytes(path, "The lazy black dog sleeps.\n");
    editing.editor->syncViewWithDisk(true);

    // The document's own file keeps what was written there; the copy holds the merge.
    QCOMPARE(readBytes(path), QByteArray("The lazy black dog sleeps.\n"));
    const QString copy = editing.editor->path();
    QVERIFY(copy != path);
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("Note (")));
    QVERIFY(QFileInfo(copy).fileName().endsWith(QStringLiteral(".txt")));
    QCOMPARE(readBytes(copy), editing.view()->text().toUtf8());
    QCOMPARE(readBytes(copy), QByteArray("The slow grey cat jumps.\n"));
    editing.settle();
    QCOMPARE(editing.created, QStringList{copy});
    QVERIFY(editing.modified.isEmpty());
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
}

void FileViewControllerTest::conflictWithoutACopyNameKeepsEverythingConsistent() {
    Editing editing;
    QDir().mkpath(editing.file(QStringLiteral("Sub")));
    // A path through "..": readable, but no conflict name is ever made for it.
    const QString path = editing.file(QStringLiteral("Sub/../Note.txt"));
    writeBytes(path, "The quick brown fox jumps.\n");
    editing.open(path);
    editing.view()->setSelectedRange({4, 15});
    editing.view()->replaceRange({4, 15}, QStringLiteral("slow grey cat"));
    const QString edited = QStringLiteral("The slow grey cat jumps.\n");
    QCOMPARE(editing.view()->text(), edited);
    writeBytes(path, "The lazy black dog sleeps.\n");

    for (int pass = 0; pass < 2; ++pass) {
        editing.editor->syncViewWithDisk(true);
        QCOMPARE(editing.editor->path(), path);
        QCOMPARE(editing.view()->text(), edited);
        QCOMPARE(editing.view()->selectedRange(), (platform::TextRange{17, 0}));
        QCOMPARE(readBytes(path), QByteArray("The lazy black dog sleeps.\n"));
        QCOMPARE(editing.editor->session()->baseText(),
                 std::optional<QString>(QStringLiteral("The quick brown fox jumps.\n")));
        QVERIFY(editing.editor->session()->hasUnsavedChanges());
    }
    QCOMPARE(entriesOf(editing.root),
             (QStringList{QStringLiteral("Note.txt"), QStringLiteral("Sub")}));
}

void FileViewControllerTest::undoneEditNeitherMarksNorRearms() {
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "draft");
    editing.open(path);
    editing.typeAt(5, QStringLiteral("s"));
    editing.clock.advance(2000);
    editing.view()->undo();
    QCOMPARE(editing.view()->text(), QStringLiteral("draft"));
    // The save armed by the edit still runs at 3 s, not 3 s after the undo.
    editing.clock.advance(999);
    editing.settle();
    QVERIFY(editing.modified.isEmpty());
    editing.clock.advance(1);
    editing.settle();
    QCOMPARE(editing.modified, QStringList{path});
    QCOMPARE(readBytes(path), QByteArray("draft"));
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
}

void FileViewControllerTest::failedWriteKeepsTheBaseAndTheEdits() {
    Editing editing;
    const QString path = editing.file(QStringLiteral("Latin.txt"));
    writeBytes(path, "caf\xE9\n");
    editing.open(path);
    QCOMPARE(editing.editor->session()->encoding(), StringAdditions::TextEncoding::Windows1252);
    // A character that Windows-1252 has no byte for.
    editing.typeAt(4, QStringLiteral(" \u0142"));
    editing.clock.advance(3000);
    QCOMPARE(readBytes(path), QByteArray("caf\xE9\n"));
    QVERIFY(editing.editor->session()->hasUnsavedChanges());
    QVERIFY(!editing.editor->session()->lastSaveError().description().isEmpty());
    QCOMPARE(editing.editor->session()->baseText(),
             std::optional<QString>(QStringLiteral("caf\u00E9\n")));
    // A change on disk now merges without undoing the edit.
    writeBytes(path, "caf\xE9\nsecond\n");
    editing.editor->syncViewWithDisk(true);
    QCOMPARE(editing.view()->text(), QStringLiteral("caf\u00E9 \u0142\nsecond\n"));
    QCOMPARE(readBytes(path), QByteArray("caf\xE9\nsecond\n"));
    // Once the text fits the encoding again it is saved.
    editing.view()->replaceRange({4, 2}, QStringLiteral("!"));
    editing.clock.advance(3000);
    QCOMPARE(readBytes(path), QByteArray("caf\xE9!\nsecond\n"));
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
}

void FileViewControllerTest::goneFileWithoutEditsClosesTheEditor_data() {
    QTest::addColumn<bool>("becomesFolder");
    QTest::newRow("removed") << false;
    QTest::newRow("replaced by a folder") << true;
}

void FileViewControllerTest::goneFileWithoutEditsClosesTheEditor() {
    QFETCH(bool, becomesFolder);
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "kept elsewhere");
    editing.open(path);
    QVERIFY(QFile::remove(path));
    if (becomesFolder)
        QVERIFY(QDir().mkpath(path));
    editing.editor->syncViewWithDisk(true);
    QVERIFY(editing.editor->session()->isClosed());
    // Nothing brings the file back: no later pass, no autosave.
    editing.editor->syncViewWithDisk(false);
    editing.clock.advance(10000);
    QCOMPARE(QFileInfo(path).isDir(), becomesFolder);
    QCOMPARE(QFileInfo::exists(path), becomesFolder);
    QCOMPARE(entriesOf(editing.root).size(), becomesFolder ? 1 : 0);
}

void FileViewControllerTest::goneFileWithEditsGoesToARecoveryCopy_data() {
    QTest::addColumn<bool>("becomesFolder");
    QTest::newRow("removed") << false;
    QTest::newRow("replaced by a folder") << true;
}

void FileViewControllerTest::goneFileWithEditsGoesToARecoveryCopy() {
    QFETCH(bool, becomesFolder);
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "precious");
    editing.open(path);
    // In a window, where the user is told.
    platform::Window window;
    editing.view()->setParent(&window);
    const auto release = qScopeGuard([&editing] { editing.view()->setParent(nullptr); });
    window.resize(500, 400);
    window.show();
    editing.typeAt(8, QStringLiteral(" words"));
    QVERIFY(QFile::remove(path));
    if (becomesFolder)
        QVERIFY(QDir().mkpath(path));
    editing.clock.advance(3000);

    QCOMPARE(QFileInfo(path).isDir(), becomesFolder);
    QCOMPARE(QFileInfo::exists(path), becomesFolder);
    const QString copy = editing.editor->path();
    QVERIFY(copy != path);
    // The window says why, beside where the text went.
    QCOMPARE(Notices::titles(), QStringList{QStringLiteral("“Note.txt” Could Not Be Saved")});
    const QString told = Notices::shown().constFirst().message;
    QVERIFY2(told.startsWith(becomesFolder
                                 ? QStringLiteral("A folder now stands where “Note.txt” was.")
                                 : QStringLiteral("“Note.txt” was deleted or moved by another "
                                                  "program.")),
             qPrintable(told));
    QVERIFY2(
        told.contains(
            QStringLiteral("“%1” in the folder %2").arg(QFileInfo(copy).fileName(), editing.root)),
        qPrintable(told));
    QCOMPARE(QFileInfo(copy).absolutePath(), editing.root);
    QCOMPARE(readBytes(copy), QByteArray("precious words"));
    QVERIFY(!editing.editor->session()->isClosed());
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
    editing.settle();
    QCOMPARE(editing.created, QStringList{copy});
    // Further typing saves into the copy.
    editing.typeAt(14, QStringLiteral("!"));
    editing.clock.advance(3000);
    QCOMPARE(readBytes(copy), QByteArray("precious words!"));
}

void FileViewControllerTest::leavingSavesAtOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("window closed") << QStringLiteral("close");
    QTest::newRow("editor goes away") << QStringLiteral("destroy");
    QTest::newRow("editor disappears") << QStringLiteral("disappear");
    QTest::newRow("editing ends") << QStringLiteral("end editing");
}

void FileViewControllerTest::leavingSavesAtOnce() {
    QFETCH(QString, how);
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "last words");
    editing.open(path);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *other = new QLineEdit(&window);
    layout->addWidget(editing.view());
    layout->addWidget(other);
    window.resize(500, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editing.view()->becomeFirstResponder();
    editing.typeAt(10, QStringLiteral(" typed"));
    QCOMPARE(readBytes(path), QByteArray("last words"));
    if (how == QLatin1String("close")) {
        window.close();
    } else if (how == QLatin1String("destroy")) {
        editing.editor.reset();
    } else if (how == QLatin1String("disappear")) {
        editing.editor->viewWillDisappear(false);
    } else {
        other->setFocus(Qt::TabFocusReason);
    }
    // No timer and no event loop turn needed.
    QCOMPARE(readBytes(path), QByteArray("last words typed"));
}

void FileViewControllerTest::unsavableTextGoesToARecoveryCopyOnTheWayOut_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("window closed") << QStringLiteral("close");
    QTest::newRow("editor goes away") << QStringLiteral("destroy");
    QTest::newRow("editor disappears") << QStringLiteral("disappear");
    QTest::newRow("its view goes first") << QStringLiteral("view destroyed");
}

void FileViewControllerTest::unsavableTextGoesToARecoveryCopyOnTheWayOut() {
    QFETCH(QString, how);
    Editing editing;
    const QString path = editing.file(QStringLiteral("Latin.txt"));
    writeBytes(path, "caf\xE9\n");
    editing.open(path);
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(editing.view());
    window->resize(500, 500);
    window->show();
    // Windows-1252 has no byte for this character: every save fails.
    editing.typeAt(4, QStringLiteral(" \u0142 more words"));
    editing.clock.advance(3000);
    QVERIFY(editing.editor->session()->hasUnsavedChanges());
    QCOMPARE(entriesOf(editing.root), QStringList{QStringLiteral("Latin.txt")});

    if (how == QLatin1String("close")) {
        window->close();
    } else if (how == QLatin1String("destroy")) {
        editing.editor.reset();
    } else if (how == QLatin1String("disappear")) {
        editing.editor->viewWillDisappear(false);
    }
    delete window;

    QStringList copies = entriesOf(editing.root);
    copies.removeAll(QStringLiteral("Latin.txt"));
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.constFirst().startsWith(QStringLiteral("Latin (")));
    QCOMPARE(readBytes(editing.file(copies.constFirst())),
             QStringLiteral("caf\u00E9 \u0142 more words\n").toUtf8());
    QCOMPARE(readBytes(path), QByteArray("caf\xE9\n"));
    if (editing.editor) {
        // The editor carries on with the copy.
        QCOMPARE(editing.editor->path(), editing.file(copies.constFirst()));
        QVERIFY(!editing.editor->session()->hasUnsavedChanges());
        editing.settle();
        QCOMPARE(editing.created, QStringList{editing.file(copies.constFirst())});
    }
}

void FileViewControllerTest::recoveryCopyGoesToTheNextPlaceWithRoom_data() {
    QTest::addColumn<bool>("replacedByAFile");
    // How many of the places after the note's folder take no file: Documents, the cache folder,
    // the room kept in advance on Documents' disk.
    QTest::addColumn<int>("placesWithoutRoom");
    QTest::addColumn<QString>("place");
    QTest::newRow("folder deleted") << false << 0 << QStringLiteral("documents");
    QTest::newRow("folder replaced by a file") << true << 0 << QStringLiteral("documents");
    QTest::newRow("no room in Documents") << false << 1 << QStringLiteral("caches");
    QTest::newRow("no room in the cache folder either")
        << false << 2 << QStringLiteral("room kept");
    QTest::newRow("no room kept either") << false << 3 << QStringLiteral("runtime");
}

void FileViewControllerTest::recoveryCopyGoesToTheNextPlaceWithRoom() {
    QFETCH(bool, replacedByAFile);
    QFETCH(int, placesWithoutRoom);
    QFETCH(QString, place);
    Editing editing;
    const QString folder = editing.file(QStringLiteral("Drafts"));
    const QString path = folder + QStringLiteral("/Note.txt");
    QDir().mkpath(folder);
    writeBytes(path, "precious");
    const QMap<QString, QString> places{
        {QStringLiteral("documents"), editing.root},
        {QStringLiteral("caches"),
         platform::Sandbox::cachesPath() + QStringLiteral("/Recovered Texts")},
        {QStringLiteral("room kept"), RecoveryReserve::recoveredTextsFolder()},
        {QStringLiteral("runtime"),
         platform::Sandbox::runtimePath() + QStringLiteral("/Recovered Texts")}};
    QVERIFY(QDir().mkpath(places[QStringLiteral("room kept")]));
    // The room kept takes no copy once its file has gone and no other can be made.
    const QString reserve = platform::Sandbox::recoveryReservePath();
    const QStringList full =
        QStringList{places[QStringLiteral("documents")], platform::Sandbox::cachesPath(), reserve}
            .mid(0, placesWithoutRoom);
    const auto makeRoom = qScopeGuard([&full] {
        for (const QString &each : full)
            QFile::setPermissions(each, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    editing.open(path);
    editing.typeAt(8, QStringLiteral(" words"));
    if (full.contains(reserve)) {
        for (const QString &share : QDir(reserve).entryList({QStringLiteral("share-*")}))
            QVERIFY(QFile::remove(reserve + QLatin1Char('/') + share));
    }
    // The note's folder goes: a copy is not put in a folder made again for it.
    QVERIFY(QDir(folder).removeRecursively());
    if (replacedByAFile)
        writeBytes(folder, "in the way");
    for (const QString &each : full)
        QVERIFY(QFile::setPermissions(each, QFile::ReadOwner | QFile::ExeOwner));
    const WithoutAccessOverride asTheUser;
    editing.clock.advance(3000);

    const QString copy = editing.editor->path();
    QCOMPARE(QFileInfo(copy).absolutePath(), places[place]);
    QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("Note (")));
    QCOMPARE(readBytes(copy), QByteArray("precious words"));
    if (replacedByAFile)
        QCOMPARE(readBytes(folder), QByteArray("in the way"));
    else
        QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!editing.editor->session()->hasUnsavedChanges());
}

// What an earlier run could keep only outside Documents comes to the top of Documents under a
// name no document there has; while Documents takes no file it stays where it is.
void FileViewControllerTest::recoveredTextsComeBackIntoDocuments() {
    Editing editing;
    const QStringList outside = DocumentFiles::recoveryFoldersOutsideDocuments();
    QCOMPARE(outside.size(), 3);
    QCOMPARE(outside[1], RecoveryReserve::recoveredTextsFolder());
    const QString name = QStringLiteral("Note (Studio's conflicted copy 2026-12-13).txt");
    for (const QString &folder : outside)
        QVERIFY(QDir().mkpath(folder));
    writeBytes(outside[0] + QLatin1Char('/') + name, "cached words");
    writeBytes(outside[1] + QLatin1Char('/') + name, "words in the room kept");
    writeBytes(outside[2] + QLatin1Char('/') + name, "runtime words");
    writeBytes(editing.file(name), "a document of that name");
    {
        const QFile::Permissions before = QFile::permissions(editing.root);
        const auto makeRoom = qScopeGuard([&] { QFile::setPermissions(editing.root, before); });
        QVERIFY(QFile::setPermissions(editing.root, QFile::ReadOwner | QFile::ExeOwner));
        const WithoutAccessOverride asTheUser;
        const DocumentFiles::RecoveredTexts kept =
            DocumentFiles::bringRecoveredTextsIntoDocuments();
        QVERIFY(kept.broughtIn.isEmpty());
        QCOMPARE(kept.leftOutside, (QStringList{outside[0] + QLatin1Char('/') + name,
                                                outside[1] + QLatin1Char('/') + name,
                                                outside[2] + QLatin1Char('/') + name}));
        QCOMPARE(readBytes(kept.leftOutside[2]), QByteArray("runtime words"));
    }

    const DocumentFiles::RecoveredTexts recovered =
        DocumentFiles::bringRecoveredTextsIntoDocuments();
    QVERIFY(recovered.leftOutside.isEmpty());
    QByteArrayList texts;
    for (const QString &path : recovered.broughtIn) {
        QCOMPARE(QFileInfo(path).absolutePath(), editing.root);
        texts.append(readBytes(path));
    }
    QCOMPARE(texts, (QByteArrayList{"cached words", "words in the room kept", "runtime words"}));
    QCOMPARE(readBytes(editing.file(name)), QByteArray("a document of that name"));
    QCOMPARE(entriesOf(editing.root).size(), 4);
    for (const QString &folder : outside)
        QVERIFY(!QFileInfo::exists(folder));
}

void FileViewControllerTest::onlyCopiesKelvoraWroteComeBack_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("a pipe named as a copy") << QStringLiteral("pipe");
    QTest::newRow("a link named as a copy") << QStringLiteral("link");
    QTest::newRow("another user's file named as a copy") << QStringLiteral("another user's");
    QTest::newRow("a file of the user's named otherwise") << QStringLiteral("named otherwise");
}

// What stands in the folders that keep recovery copies outside Documents and is not a copy that
// Kelvora wrote there stays where it is: it never comes into Documents (from where the sync would
// upload it), nothing is read through a link, and a pipe holds nothing up.
void FileViewControllerTest::onlyCopiesKelvoraWroteComeBack() {
    QFETCH(QString, planted);
    Editing editing;
    const QString elsewhere = QDir::cleanPath(editing.root + QStringLiteral("/../Elsewhere.txt"));
    writeBytes(elsewhere, "words from elsewhere");
    const QString name = planted == QLatin1String("named otherwise")
                             ? QStringLiteral("Note.txt")
                             : QStringLiteral("Note (Studio's conflicted copy 2026-12-13).txt");
    QStringList plantedPaths;
    for (const QString &folder : DocumentFiles::recoveryFoldersOutsideDocuments()) {
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray encoded = QFile::encodeName(path);
        if (planted == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        } else if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, path));
        } else {
            writeBytes(path, "planted words");
            if (planted == QLatin1String("another user's") &&
                ::chown(encoded.constData(), 65534, 65534) != 0)
                QSKIP("giving a file to another user needs root");
        }
        plantedPaths.append(path);
    }
    const QStringList documents = entriesOf(editing.root);

    const Watchdog watchdog(20000, "bringing the recovered texts in did not come back");
    const DocumentFiles::RecoveredTexts recovered =
        DocumentFiles::bringRecoveredTextsIntoDocuments();
    QCOMPARE(recovered.broughtIn, QStringList());
    QCOMPARE(entriesOf(editing.root), documents);
    for (const QString &path : std::as_const(plantedPaths)) {
        struct stat status {};
        QVERIFY2(::lstat(QFile::encodeName(path).constData(), &status) == 0, qPrintable(path));
    }
    QCOMPARE(readBytes(elsewhere), QByteArray("words from elsewhere"));
}

void FileViewControllerTest::droppedTextReplacesTheSelection() {
    Editing editing;
    const QString path = editing.file(QStringLiteral("Note.txt"));
    writeBytes(path, "one two three");
    editing.open(path);
    editing.view()->setSelectedRange({4, 3});
    QMimeData data;
    data.setText(QStringLiteral("2"));
    QVERIFY(editing.editor->textViewCanHandleDrop(editing.view(), &data));
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    QVERIFY(!editing.editor->textViewCanHandleDrop(editing.view(), &image));
    editing.editor->textViewPerformDrop(editing.view(), &data);
    QCOMPARE(editing.view()->text(), QStringLiteral("one 2 three"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2"));
    QVERIFY(editing.editor->session()->isAutosaveArmed());
}

void FileViewControllerTest::liveWordCountText_data() {
    QTest::addColumn<quint64>("words");
    QTest::addColumn<quint64>("characters");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole text") << quint64(1024) << quint64(5880) << false
                                << QStringLiteral("1,024 | 5,880");
    QTest::newRow("selection") << quint64(12) << quint64(61) << true << QStringLiteral("(12 | 61)");
    QTest::newRow("empty") << quint64(0) << quint64(0) << false << QStringLiteral("0 | 0");
}

void FileViewControllerTest::liveWordCountText() {
    QFETCH(quint64, words);
    QFETCH(quint64, characters);
    QFETCH(bool, selection);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(editor::FileViewController::liveWordCountText(words, characters, selection), text);
}

QTEST_MAIN(FileViewControllerTest)
#include "tst_fileviewcontroller.moc"
