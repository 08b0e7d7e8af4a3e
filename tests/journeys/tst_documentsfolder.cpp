#include "JourneySteps.h"
#include "Notices.h"
#include "RunningKelvora.h"
#include "dropbox/DropboxEmulator.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "platform/Keychain.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/instance/InstanceMessage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace JourneySteps;

namespace {

enum class Titled { Documents, Subfolder, Document };
enum class Ending { Return, FocusElsewhere, Escape, WindowClosed };

const QString DocumentsRefusal = QStringLiteral(
    "The Documents folder can't be renamed. You can rename all files and non-synced folders.");
const QString NotSyncing = QStringLiteral(
    "The Documents folder is missing or was replaced, so Kelvora is not syncing it.");

// The alerts shown over the windows whose message is message.
int alertsSaying(const QString &message) {
    int count = 0;
    for (const platform::Alert *alert : platform::Alert::visibleAlerts())
        count += alert->message() == message ? 1 : 0;
    return count;
}

// The text documents in folder (and below it, when deep).
QStringList textFilesIn(const QString &folder, bool deep) {
    QStringList files;
    QDirIterator found(folder, {QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden,
                       deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (found.hasNext())
        files.append(found.next());
    files.sort();
    return files;
}

QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// The Documents folder as a user meets it in the running application, linked to the Dropbox
// emulator or not: its title takes no new name however the editing ends, while a subfolder and a
// document are renamed as before; and a Documents folder that another program moved away or
// replaced is not synced until it is back, so nothing is deleted on either side.
class DocumentsFolderJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    // The process links once, so the linked cases go first.
    void aDocumentsFolderGoneOrReplacedIsNotSynced_data();
    void aDocumentsFolderGoneOrReplacedIsNotSynced();
    void aDocumentsFolderMovedAwayIsNotMadeAnewWhileTheUserWorks();
    void aLaunchFindsTheDocumentsFolderMissing();
    void whatComesForTheMissingDocumentsFolderIsRefused_data();
    void whatComesForTheMissingDocumentsFolderIsRefused();
    void theDocumentsFolderKeepsItsNameHoweverTheRenameEnds_data();
    void theDocumentsFolderKeepsItsNameHoweverTheRenameEnds();
    void aLaunchNeverLinkedFindsTheDocumentsFolderMissing();

private:
    StorePathServices *engine() const {
        return dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    }
    QString documents() const { return m_kelvora->documentsPath(); }
    QString serverPath(const QString &relative) const {
        return engine()->pathController()->serverRoot() + QLatin1Char('/') + relative;
    }
    // A Kelvora whose first window shows Documents, linked to the emulator or not, with the
    // documents of Rounds rows in place (synced when linked).
    bool launch(bool linked);
    // A row of the title menu named menu in window, chosen as the user does.
    bool chooseTitleMenuRow(const QString &menu, const QString &row,
                            platform::Window *window = nullptr);
    // The case of aLaunchFindsTheDocumentsFolderMissing, linked or not.
    void relaunchWithTheDocumentsFolderAway(bool linked);
    // Types text at the end of Start.txt, open in the first window, while the Documents folder is
    // away: the notice that the words could not be saved there (no row when none shows).
    Notices::Shown typeInTheOpenDocument(const QString &text);
    // A sync command from the first window's folder list; true once the sync is over.
    bool syncFromTheFolderMenu(const QString &command);
    // A second window showing relativePath (the Kelvora place when empty), opened from its
    // document browser.
    platform::Window *openInSecondWindow(const QString &relativePath);
    // The routes of the requests served since the log was last cleared that begin with prefix.
    QStringList requestsTo(const QString &prefix);
    // Presses button on the one alert saying message once it shows; false when none shows or it
    // stays.
    bool answerAlertSaying(const QString &message, const QString &button = QStringLiteral("OK"));
    // Moves the Documents folder back from away as `mv` does where nothing stands at its name:
    // false when something stands there (a folder made in its place).
    bool putBack(const QString &away);

    static constexpr int Rounds = 12;

    std::unique_ptr<DropboxEmulator> m_emulator;
    std::unique_ptr<RunningKelvora> m_kelvora;
    std::optional<bool> m_linked;
    int m_round = 0;
    // The running Kelvora may serve the next row of the test that launched it.
    bool m_servesNextRow = false;
};

// One emulator for the process: the program's Dropbox client reads its address and the link once.
void DocumentsFolderJourney::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void DocumentsFolderJourney::cleanupTestCase() {
    m_kelvora.reset();
    m_emulator.reset();
}

// What a failed case leaves over the first window goes, so that the next one starts as usual.
void DocumentsFolderJourney::cleanup() {
    if (!m_kelvora)
        return;
    for (platform::Alert *alert : platform::Alert::visibleAlerts()) {
        if (!alert->pressButton(QStringLiteral("OK")))
            alert->pressButton(QStringLiteral("Cancel"));
    }
    const QList<platform::Window *> windows = m_kelvora->windows();
    for (qsizetype index = 1; index < windows.size(); ++index)
        windows[index]->close();
}

bool DocumentsFolderJourney::launch(bool linked) {
    m_servesNextRow = false;
    m_kelvora.reset();
    m_linked = linked;
    m_round = 0;
    for (const QJsonObject &entry : m_emulator->tree()) {
        const QString path = entry.value(QLatin1String("path_display")).toString();
        if (path.count(QLatin1Char('/')) == 1 && !m_emulator->remove(path))
            return false;
    }
    m_kelvora = std::make_unique<RunningKelvora>();
    // Linked (in the sandbox's keychain) before the program first reads the link.
    if ((linked && !m_emulator->storeIssuedTokens(platform::Keychain::standard())) ||
        !writeText(documents() + QStringLiteral("/Start.txt"), "start\n"))
        return false;
    for (int round = 0; round < Rounds; ++round) {
        if (!writeText(documents() + QStringLiteral("/Folder %1/Note %1.txt").arg(round),
                       "note\n") ||
            !writeText(documents() + QStringLiteral("/Draft %1.txt").arg(round), "draft\n"))
            return false;
    }
    if (!m_kelvora->launch())
        return false;
    // The user unlinks in the Dropbox settings, which does this.
    if (!linked && engine()->isLinked())
        engine()->syncController()->unlink(true);
    return engine()->isLinked() == linked &&
           m_kelvora->openFromDocumentBrowser(QStringLiteral("Start.txt")) &&
           (!linked || syncFromTheFolderMenu(QStringLiteral("Sync All Now")));
}

bool DocumentsFolderJourney::chooseTitleMenuRow(const QString &menu, const QString &row,
                                                platform::Window *window) {
    RunningKelvora &kelvora = *m_kelvora;
    return kelvora.click(kelvora.waitForControl(QAccessible::Button, menu, 5000, window)) &&
           kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, row));
}

Notices::Shown DocumentsFolderJourney::typeInTheOpenDocument(const QString &text) {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.click(
            kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))))
        return {};
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    RunningKelvora::type(text);
    return Notices::waitFor(QStringLiteral("“Start.txt” Could Not Be Saved"), 15000);
}

bool DocumentsFolderJourney::syncFromTheFolderMenu(const QString &command) {
    if (!chooseTitleMenuRow(QStringLiteral("Folder Menu"), command, m_kelvora->window()))
        return false;
    return RunningKelvora::waitFor([this] { return !engine()->isSyncInProgress(); }, 60000) &&
           m_emulator->waitUntilQuiet();
}

platform::Window *DocumentsFolderJourney::openInSecondWindow(const QString &relativePath) {
    RunningKelvora &kelvora = *m_kelvora;
    const qsizetype before = kelvora.windows().size();
    if (!kelvora.kelvora().application().connectScene(
            platform::WindowSceneSessionRoleApplication) ||
        !RunningKelvora::waitFor([&] { return kelvora.windows().size() == before + 1; }))
        return nullptr;
    platform::Window *second = kelvora.windows().last();
    second->resize(1024, 700);
    if (!QTest::qWaitForWindowActive(second))
        return nullptr;
    const bool shown =
        relativePath.isEmpty()
            ? kelvora.click(kelvora.waitForControl(
                  QAccessible::ListItem, QCoreApplication::applicationName(), 5000, second))
            : kelvora.openFromDocumentBrowser(relativePath, second);
    if (!shown)
        return nullptr;
    return second;
}

QStringList DocumentsFolderJourney::requestsTo(const QString &prefix) {
    QStringList requests;
    for (const QJsonObject &request : m_emulator->requestLog()) {
        const QString route = request.value(QLatin1String("route")).toString();
        if (route.startsWith(prefix))
            requests.append(route + QLatin1Char(' ') +
                            request.value(QLatin1String("path")).toString());
    }
    return requests;
}

bool DocumentsFolderJourney::answerAlertSaying(const QString &message, const QString &button) {
    return RunningKelvora::waitFor([&] { return alertsSaying(message) == 1; }) &&
           m_kelvora->click(m_kelvora->waitForControl(QAccessible::Button, button)) &&
           RunningKelvora::waitFor([&] { return alertsSaying(message) == 0; });
}

bool DocumentsFolderJourney::putBack(const QString &away) {
    return platform::renameWithoutReplacing(away, documents()) == 0;
}

void DocumentsFolderJourney::theDocumentsFolderKeepsItsNameHoweverTheRenameEnds_data() {
    QTest::addColumn<Titled>("titled");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("linked");
    const std::pair<Titled, const char *> titles[] = {{Titled::Documents, "Documents folder"},
                                                      {Titled::Subfolder, "subfolder"},
                                                      {Titled::Document, "document"}};
    const std::pair<Ending, const char *> endings[] = {{Ending::Return, "Return"},
                                                       {Ending::FocusElsewhere, "focus elsewhere"},
                                                       {Ending::Escape, "Escape"},
                                                       {Ending::WindowClosed, "window closed"}};
    for (const bool linked : {true, false}) {
        for (const auto &[titled, title] : titles) {
            for (const auto &[ending, end] : endings) {
                QTest::addRow("%s, %s, %s", title, end, linked ? "linked" : "not linked")
                    << titled << ending << linked;
            }
        }
    }
}

// The rename begins from the title's menu and the name is typed, as a user does; then the
// editing ends one way or another in a second window, the first one staying for the sync.
void DocumentsFolderJourney::theDocumentsFolderKeepsItsNameHoweverTheRenameEnds() {
    QFETCH(Titled, titled);
    QFETCH(Ending, ending);
    QFETCH(bool, linked);
    if (m_linked != linked || m_round == Rounds)
        QVERIFY2(launch(linked), m_kelvora ? qPrintable(m_kelvora->describe()) : "no launch");
    RunningKelvora &kelvora = *m_kelvora;
    const int round = m_round++;
    const QString folder = documents() + QStringLiteral("/Folder %1").arg(round);
    const QString parent = QFileInfo(documents()).path();
    const QStringList besideDocuments = entriesOf(parent);
    const QStringList inDocuments = entriesOf(documents());
    m_emulator->clearRequestLog();

    platform::Window *second = openInSecondWindow(
        titled == Titled::Documents ? QStringLiteral("Draft %1.txt").arg(round)
                                    : QStringLiteral("Folder %1/Note %1.txt").arg(round));
    QVERIFY2(second, qPrintable(kelvora.describe()));
    const bool folderTitle = titled != Titled::Document;
    QVERIFY2(chooseTitleMenuRow(folderTitle ? QStringLiteral("Folder Menu")
                                            : QStringLiteral("Document Menu"),
                                QStringLiteral("Rename"), second),
             qPrintable(kelvora.describe()));
    QPointer<QLineEdit> title;
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(),
             folderTitle ? QStringLiteral("Folder title") : QStringLiteral("Document title"));
    const QString name = QStringLiteral("Renamed %1").arg(round);
    if (titled == Titled::Documents) {
        // The key is refused, and the alert says why; the user answers it and goes on.
        kelvora.type(QStringLiteral("q"));
        QTRY_COMPARE(alertsSaying(DocumentsRefusal), 1);
        QCOMPARE(title->text(), QStringLiteral("Documents"));
        kelvora.press(Qt::Key_Return);
        QTRY_COMPARE(alertsSaying(DocumentsRefusal), 0);
    } else {
        kelvora.type(name);
    }

    switch (ending) {
    case Ending::Return:
        kelvora.press(Qt::Key_Return);
        break;
    case Ending::FocusElsewhere:
        QVERIFY(kelvora.click(
            kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"), second)));
        break;
    case Ending::Escape:
        kelvora.press(Qt::Key_Escape);
        break;
    case Ending::WindowClosed:
        second->close();
        break;
    }
    const bool renamed = titled != Titled::Documents && ending != Ending::Escape &&
                         !(titled == Titled::Subfolder && linked);
    if (ending != Ending::WindowClosed) {
        // Refused, the alert says why; the title shows the name it had.
        if (titled == Titled::Subfolder && linked && ending != Ending::Escape) {
            QVERIFY2(answerAlertSaying(
                         PathController::syncedFoldersCannotBeRenamedError().description()),
                     qPrintable(kelvora.describe()));
        }
        QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
        QVERIFY(title);
        QTRY_VERIFY(!title->hasFocus());
        const QString shown = renamed                       ? name
                              : titled == Titled::Documents ? QStringLiteral("Documents")
                              : titled == Titled::Subfolder ? QStringLiteral("Folder %1").arg(round)
                                                            : QStringLiteral("Note %1").arg(round);
        QTRY_COMPARE(title->text(), shown);
        second->close();
    }
    QTRY_COMPARE(kelvora.windows().size(), 1);

    // The Documents folder stays where it was, with all it holds.
    QCOMPARE(entriesOf(parent), besideDocuments);
    const QString renamedFolder = documents() + QLatin1Char('/') + name;
    switch (titled) {
    case Titled::Documents:
        QCOMPARE(entriesOf(documents()), inDocuments);
        break;
    case Titled::Subfolder:
        QTRY_COMPARE(QFileInfo::exists(renamedFolder + QStringLiteral("/Note %1.txt").arg(round)),
                     renamed);
        QCOMPARE(QFileInfo::exists(folder), !renamed);
        break;
    case Titled::Document:
        QTRY_COMPARE(QFileInfo::exists(folder + QLatin1Char('/') + name + QStringLiteral(".txt")),
                     renamed);
        QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/Note %1.txt").arg(round)), !renamed);
        break;
    }
    QCOMPARE(readText(documents() + QStringLiteral("/Start.txt")), QStringLiteral("start\n"));

    if (!linked)
        return;
    // Synced afterwards, Dropbox deletes nothing but a renamed document's old name.
    QVERIFY2(syncFromTheFolderMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    const QStringList deletes = requestsTo(QStringLiteral("files/delete"));
    if (titled == Titled::Document && renamed) {
        QCOMPARE(deletes.size(), 1);
        QVERIFY2(deletes.first().endsWith(QStringLiteral("/Note %1.txt").arg(round)),
                 qPrintable(deletes.join(u'\n')));
    } else {
        QVERIFY2(deletes.isEmpty(), qPrintable(deletes.join(u'\n')));
    }
    for (const QString &kept :
         {QStringLiteral("Start.txt"), QStringLiteral("Draft %1.txt").arg(round)})
        QVERIFY2(m_emulator->fileContents(serverPath(kept)), qPrintable(kept));
}

void DocumentsFolderJourney::aDocumentsFolderGoneOrReplacedIsNotSynced_data() {
    QTest::addColumn<bool>("emptyFolderInItsPlace");
    QTest::newRow("moved away") << false;
    QTest::newRow("moved away, an empty folder in its place") << true;
}

// Another program moves the Documents folder away (and makes an empty one in its place) while
// Kelvora runs linked: what the sync would have taken for deleted documents stays on Dropbox,
// what Dropbox holds does not come down into the wrong folder, the window is told once, and once
// the folder is back the sync goes on.
void DocumentsFolderJourney::aDocumentsFolderGoneOrReplacedIsNotSynced() {
    QFETCH(bool, emptyFolderInItsPlace);
    QVERIFY2(launch(true), m_kelvora ? qPrintable(m_kelvora->describe()) : "no launch");
    m_round = Rounds; // the next rename row starts afresh
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = this->documents();
    QVERIFY(m_emulator->putFile(serverPath(QStringLiteral("From Dropbox.txt")), "new there\n"));
    const QString away = documents + QStringLiteral(" (moved away)");
    QVERIFY(QDir().rename(documents, away));
    if (emptyFolderInItsPlace)
        QVERIFY(QDir().mkdir(documents));
    const QStringList moved = entriesOf(away);
    m_emulator->clearRequestLog();

    // Asked to sync this folder twice, Kelvora says why it does not, once, in a notice.
    QVERIFY(chooseTitleMenuRow(QStringLiteral("Folder Menu"), QStringLiteral("Sync This Folder"),
                               kelvora.window()));
    const Notices::Shown stopped = Notices::waitFor(QStringLiteral("Sync Stopped"));
    QVERIFY2(stopped.row, qPrintable(kelvora.describe()));
    QCOMPARE(stopped.message, NotSyncing);
    QVERIFY(Notices::answer(stopped, QStringLiteral("OK")));
    QVERIFY2(syncFromTheFolderMenu(QStringLiteral("Sync This Folder")),
             qPrintable(kelvora.describe()));
    QVERIFY(Notices::shown().isEmpty());
    QCOMPARE(alertsSaying(NotSyncing), 0);
    // Sync All Now answers why.
    QVERIFY(chooseTitleMenuRow(QStringLiteral("Folder Menu"), QStringLiteral("Sync All Now"),
                               kelvora.window()));
    QVERIFY2(answerAlertSaying(NotSyncing, QStringLiteral("Cancel")),
             qPrintable(kelvora.describe()));
    QVERIFY(m_emulator->waitUntilQuiet());

    QCOMPARE(requestsTo(QStringLiteral("files/delete")), QStringList());
    QCOMPARE(requestsTo(QStringLiteral("files/download")), QStringList());
    QCOMPARE(requestsTo(QStringLiteral("files/upload")), QStringList());
    QCOMPARE(entriesOf(away), moved);
    QCOMPARE(entriesOf(documents), QStringList());
    QCOMPARE(QFileInfo::exists(documents), emptyFolderInItsPlace);
    QVERIFY(m_emulator->fileContents(serverPath(QStringLiteral("Start.txt"))));

    // Back in its place, it syncs again.
    if (emptyFolderInItsPlace)
        QVERIFY(QDir().rmdir(documents));
    QVERIFY(putBack(away));
    QVERIFY2(syncFromTheFolderMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(readText(documents + QStringLiteral("/From Dropbox.txt")),
             QStringLiteral("new there\n"));
    QCOMPARE(requestsTo(QStringLiteral("files/delete")), QStringList());
    QVERIFY(m_emulator->fileContents(serverPath(QStringLiteral("Start.txt"))));
    QCOMPARE(alertsSaying(NotSyncing), 0);
    QVERIFY(Notices::shown().isEmpty());
}

// Another program moves the Documents folder away while Kelvora runs linked, and the user goes on
// working: what they type in the open document is kept outside Documents and they are told where,
// the folder list shows the folder gone, a new document is refused with the reason. Nothing is
// ever made in the folder's place, so the user's rename puts it back as Documents, and the sync
// goes on from there, nothing deleted on either side.
void DocumentsFolderJourney::aDocumentsFolderMovedAwayIsNotMadeAnewWhileTheUserWorks() {
    QVERIFY2(launch(true), m_kelvora ? qPrintable(m_kelvora->describe()) : "no launch");
    m_round = Rounds; // the next rename row starts afresh
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = this->documents();
    const QString missing = platform::Sandbox::documentsFolderMissingError(documents).description();
    QVERIFY(m_emulator->putFile(serverPath(QStringLiteral("From Dropbox.txt")), "new there\n"));
    const QString away = documents + QStringLiteral(" (moved away)");
    QVERIFY(QDir().rename(documents, away));
    m_emulator->clearRequestLog();

    // The user types in the open document: the words go to a copy outside Documents, and the
    // notice says why and where.
    const Notices::Shown kept = typeInTheOpenDocument(QStringLiteral("Typed while away."));
    QVERIFY2(kept.row, qPrintable(kelvora.describe()));
    QVERIFY2(kept.message.startsWith(missing), qPrintable(kept.message));
    const QString recovered = platform::Sandbox::cachesPath() + QStringLiteral("/Recovered Texts");
    const QStringList copies = QDir(recovered).entryList({QStringLiteral("Start (*")});
    QCOMPARE(copies.size(), 1);
    QVERIFY2(kept.message.contains(QStringLiteral("Your text is kept in “%1” in the folder %2.")
                                       .arg(copies.constFirst(), recovered)),
             qPrintable(kept.message));
    QCOMPARE(readText(recovered + QLatin1Char('/') + copies.constFirst()),
             QStringLiteral("start\nTyped while away."));
    QVERIFY(Notices::answer(kept, QStringLiteral("OK")));
    QVERIFY(!QFileInfo::exists(documents));

    // A folder of the folder list: nothing to open, and the sync says why it stopped.
    QAccessibleInterface *folder = JourneySteps::folderRow(kelvora, QStringLiteral("Folder 0"));
    QVERIFY2(kelvora.click(folder), qPrintable(kelvora.describe()));
    const Notices::Shown stopped = Notices::waitFor(QStringLiteral("Sync Stopped"));
    QVERIFY2(stopped.row, qPrintable(kelvora.describe()));
    QCOMPARE(stopped.message, NotSyncing);
    QVERIFY(Notices::answer(stopped, QStringLiteral("OK")));
    QVERIFY(!QFileInfo::exists(documents));

    // A new document is refused, with the reason.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("New document"))));
    QVERIFY2(answerAlertSaying(missing), qPrintable(kelvora.describe()));
    QVERIFY(!QFileInfo::exists(documents));
    QVERIFY(m_emulator->waitUntilQuiet());
    for (const QString &route : {QStringLiteral("files/delete"), QStringLiteral("files/download"),
                                 QStringLiteral("files/upload")})
        QCOMPARE(requestsTo(route), QStringList());

    // The user's rename lands as Documents again, and the sync goes on.
    QVERIFY(putBack(away));
    QVERIFY2(syncFromTheFolderMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(readText(documents + QStringLiteral("/From Dropbox.txt")),
             QStringLiteral("new there\n"));
    QCOMPARE(readText(documents + QStringLiteral("/Start.txt")), QStringLiteral("start\n"));
    QCOMPARE(requestsTo(QStringLiteral("files/delete")), QStringList());
    for (const QString &synced : {QStringLiteral("Start.txt"), QStringLiteral("Draft 0.txt"),
                                  QStringLiteral("Folder 0/Note 0.txt")})
        QVERIFY2(m_emulator->fileContents(serverPath(synced)), qPrintable(synced));
    QCOMPARE(Notices::titles(), QStringList());
}

void DocumentsFolderJourney::aLaunchFindsTheDocumentsFolderMissing() {
    relaunchWithTheDocumentsFolderAway(true);
}

void DocumentsFolderJourney::aLaunchNeverLinkedFindsTheDocumentsFolderMissing() {
    relaunchWithTheDocumentsFolderAway(false);
}

// Kelvora is launched, linked or not, while its Documents folder is away (moved away in the last
// run, a row of it opened then and words typed): the launch makes no folder in its place, the
// document browser shows the Kelvora place missing and no other folder, and Create Document
// writes nothing anywhere, saying why; once the user puts it back, the next launch
// opens at it as before, the words kept come into it, and the sync goes on, nothing deleted on
// either side.
void DocumentsFolderJourney::relaunchWithTheDocumentsFolderAway(bool linked) {
    QVERIFY2(launch(linked), m_kelvora ? qPrintable(m_kelvora->describe()) : "no launch");
    m_round = Rounds; // the next rename row starts afresh
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = this->documents();
    const QString away = documents + QStringLiteral(" (moved away)");
    const QString missing = platform::Sandbox::documentsFolderMissingError(documents).description();
    const QString place = QCoreApplication::applicationName();
    if (linked)
        QVERIFY(m_emulator->putFile(serverPath(QStringLiteral("From Dropbox.txt")), "new there\n"));
    platform::Window *second = openInSecondWindow(QString());
    QVERIFY2(second, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Draft 0"), 5000, second));
    QVERIFY(QDir().rename(documents, away));

    // A row of the folder gone opens nothing and says why.
    QAccessibleInterface *row =
        kelvora.find(QAccessible::ListItem, QStringLiteral("Draft 0"), second);
    QVERIFY2(row, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.doubleClick(row));
    QVERIFY2(answerAlertSaying(missing), qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"), second));
    second->close();
    kelvora.window()->activateWindow(); // the window manager, once the other has gone
    QVERIFY(QTest::qWaitForWindowActive(kelvora.window()));
    // Words typed in the open document are kept aside.
    const Notices::Shown kept = typeInTheOpenDocument(QStringLiteral("Typed while away."));
    QVERIFY2(kept.row, qPrintable(kelvora.describe()));
    QVERIFY(Notices::answer(kept, QStringLiteral("OK")));
    kelvora.terminate();
    const QStringList held = entriesOf(away);
    m_emulator->clearRequestLog();

    QVERIFY(kelvora.launch());
    QVERIFY(!QFileInfo::exists(documents));
    // The Kelvora place is the one browsed, empty; no other folder stands in for it, and what
    // the user asks of it says why, once each time.
    QVERIFY(kelvora.find(QAccessible::ListItem, place)->state().selected);
    QVERIFY(!kelvora.find(QAccessible::ListItem, QStringLiteral("Home"))->state().selected);
    QCOMPARE(kelvora.findAll(QAccessible::ListItem).size(), 3); // the places alone
    const auto written = [&kelvora] {
        return textFilesIn(kelvora.sandbox().path(), true) + textFilesIn(QDir::homePath(), false);
    };
    const QStringList writtenBefore = written();
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Create Document"))));
    QVERIFY2(answerAlertSaying(missing), qPrintable(kelvora.describe()));
    QCOMPARE(written(), writtenBefore);
    // Asked again, the place says so again.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, place)));
    QVERIFY2(answerAlertSaying(missing), qPrintable(kelvora.describe()));
    QVERIFY(!QFileInfo::exists(documents));
    QCOMPARE(alertsSaying(missing), 0);
    kelvora.terminate();

    // Back: the browser opens at it, it holds what it held, and the words kept come into it.
    QVERIFY(putBack(away));
    QVERIFY(kelvora.launch());
    const Notices::Shown recovered = Notices::titled(QStringLiteral("Unsaved Text Recovered"));
    QVERIFY2(recovered.row, qPrintable(kelvora.describe()));
    QVERIFY(Notices::answer(recovered, QStringLiteral("OK")));
    const QStringList copies = QDir(documents).entryList({QStringLiteral("Start (*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readText(documents + QLatin1Char('/') + copies.constFirst()),
             QStringLiteral("start\nTyped while away."));
    for (const QString &entry : held)
        QVERIFY2(QFileInfo::exists(documents + QLatin1Char('/') + entry), qPrintable(entry));
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, place)->state().selected);
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Start.txt")),
             qPrintable(kelvora.describe()));
    QCOMPARE(readText(documents + QStringLiteral("/Start.txt")), QStringLiteral("start\n"));
    if (!linked)
        return;
    QVERIFY2(syncFromTheFolderMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(readText(documents + QStringLiteral("/From Dropbox.txt")),
             QStringLiteral("new there\n"));
    QCOMPARE(requestsTo(QStringLiteral("files/delete")), QStringList());
    QVERIFY(m_emulator->fileContents(serverPath(QStringLiteral("Draft 0.txt"))));
}

void DocumentsFolderJourney::whatComesForTheMissingDocumentsFolderIsRefused_data() {
    // A later launch's argument: a file (written beside the sandbox's documents) or a link.
    QTest::addColumn<QString>("argument");
    QTest::newRow("a file handed over") << QString();
    QTest::newRow("a link that makes a document") << QStringLiteral("kelvora://new");
    QTest::newRow("a link that creates a document")
        << QStringLiteral("kelvora://create?body=Begun");
    QTest::newRow("a link that makes a document in a folder")
        << QStringLiteral("kelvora://new/Folder%200/Scene?body=Begun");
    QTest::newRow("a link that appends") << QStringLiteral("kelvora://open/Start?append=PS");
    QTest::newRow("a link that searches") << QStringLiteral("kelvora://search/note");
}

// While the Documents folder is away, what another program or a link brings for it is refused
// with the reason, and nothing is made in its place: back, it holds what it held.
void DocumentsFolderJourney::whatComesForTheMissingDocumentsFolderIsRefused() {
    QFETCH(QString, argument);
    if (!m_servesNextRow) {
        QVERIFY2(launch(true), m_kelvora ? qPrintable(m_kelvora->describe()) : "no launch");
        m_servesNextRow = true;
    }
    m_round = Rounds; // the next rename row starts afresh
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = this->documents();
    const QStringList held = entriesOf(documents);
    if (argument.isEmpty())
        argument = kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Start.txt"), "handed\n");
    const QString away = documents + QStringLiteral(" (moved away)");
    QVERIFY(QDir().rename(documents, away));
    // Back for the next row, whatever this one meets.
    auto back = qScopeGuard([&] { putBack(away); });

    kelvora.kelvora().dispatchLaterLaunch(platform::LaunchMessage{QDir::currentPath(), {argument}});
    QVERIFY2(
        answerAlertSaying(platform::Sandbox::documentsFolderMissingError(documents).description()),
        qPrintable(kelvora.describe()));
    QVERIFY(!QFileInfo::exists(documents));
    QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));

    back.dismiss();
    QVERIFY(putBack(away));
    QCOMPARE(entriesOf(documents), held);
    QCOMPARE(readText(documents + QStringLiteral("/Start.txt")), QStringLiteral("start\n"));
}

QTEST_MAIN(DocumentsFolderJourney)
#include "tst_documentsfolder.moc"
