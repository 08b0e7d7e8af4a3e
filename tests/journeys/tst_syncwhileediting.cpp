#include "JourneySteps.h"
#include "RunningKelvora.h"
#include "dropbox/DropboxEmulator.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "platform/Keychain.h"
#include "platform/Reachability.h"
#include "platform/Sandbox.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/WindowHost.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

using namespace JourneySteps;

namespace {

constexpr int SyncTimeoutMs = 30000;

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// text as another program wrote it: Windows-1252, or UTF-16 little endian with its mark.
QByteArray encoded(const QString &text, const QString &encoding) {
    if (encoding == u"UTF-16LE") {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
    }
    QByteArray bytes;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        bytes.append(unit == u'€' ? '\x80' : unit == u'’' ? '\x92' : char(unit));
    }
    return bytes;
}

int modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
}

// The files below folder (links are not followed) that hold text, each with its permissions:
// where a document's words lie, and who may read them there.
QMap<QString, int> filesHolding(const QString &folder, const QByteArray &text) {
    QMap<QString, int> found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!files.fileInfo().isSymLink() && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains(text))
            found.insert(path, modeOf(path));
    }
    return found;
}

// The files of those that anyone but their owner may read or write, one "path mode" line each.
QStringList openToOthers(const QMap<QString, int> &files) {
    QStringList open;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.value() != 0600)
            open.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value(), 4, 8, QChar(u'0')));
    }
    return open;
}

// Whether a file in folder (not below it) is among files.
bool holdsOneIn(const QMap<QString, int> &files, const QString &folder) {
    for (const QString &path : files.keys()) {
        if (QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath())
            return true;
    }
    return false;
}

const QString Letter = QStringLiteral("Dear Sam,\n\n"
                                      "The café by the river opens again in May.\n"
                                      "Tickets cost 12 € and we’ll meet at noon.\n\n"
                                      "Yours\n");

} // namespace

// The sync as a user meets it while writing, in the running application linked to the emulator:
// documents and folders renamed here and on the other computer, documents in the encoding
// another program wrote, writing while Dropbox cannot be reached, and a download that arrives
// while the user is typing.
class SyncWhileEditingJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void renamesHereAndThereArriveWhole();
    void aFolderNotSyncedYetIsRenamedWithItsDocumentOpen();
    void aDocumentMovedThereWhileTypedInFollowsItsNewName_data();
    void aDocumentMovedThereWhileTypedInFollowsItsNewName();
    void aDocumentLeftAsTheSyncMovesItFollowsItsNewName_data();
    void aDocumentLeftAsTheSyncMovesItFollowsItsNewName();
    void aDocumentKeepsItsEncodingThroughAMerge_data();
    void aDocumentKeepsItsEncodingThroughAMerge();
    void writingOfflineGoesUpOnceBack();
    void aDownloadMergesIntoTheTextBeingTyped();
    void undoIsTheUsersOwnWhenWordsMeetWords_data();
    void undoIsTheUsersOwnWhenWordsMeetWords();
    void oneConflictMakesOneCopyAndOneNotice_data();
    void oneConflictMakesOneCopyAndOneNotice();
    void aPrivateDocumentStaysPrivateOnItsWay();
    void wordsTypedIntoADocumentOnItsWayDownAreKept();

private:
    StorePathServices *engine() const {
        return dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    }
    QString local(const QString &relative) const {
        return m_kelvora->documentsPath() + QLatin1Char('/') + relative;
    }
    QString server(const QString &relative) const {
        return engine()->pathController()->serverRoot() + QLatin1Char('/') + relative;
    }
    QTextEdit *surface() const {
        return qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
            m_kelvora->find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    }
    // The path of the document whose text shows, as its editor holds it; null when no text shows.
    QString editorPath() const;
    // Launches linked, with the documents given written here first, and opens one of them.
    void launchAndOpen(const QMap<QString, QByteArray> &documents, const QString &opened);
    // The folder list's menu row given ("Sync All Now", "Sync This Folder"); true once the sync
    // it started is over and the emulator has answered everything.
    bool syncFromTheMenu(const QString &row);
    // The folder list's menu row given, pressed; true once it was.
    bool startSyncFromTheMenu(const QString &row);
    // True once the sync under way is over and the emulator has answered everything.
    bool syncIsOver();
    bool chooseFromTheDocumentMenu(const QString &row);
    // The machine reports a change of its network; true once the sync finds Dropbox as
    // reachable says.
    bool networkChanged(bool reachable);
    // The names in the server's tree below the linked folder, folders with a trailing "/".
    QStringList serverNames();
    // The names below Documents, alike.
    QStringList localNames() const;

    std::unique_ptr<DropboxEmulator> m_emulator;
    std::unique_ptr<RunningKelvora> m_kelvora;
};

// One emulator for every journey: the program's Dropbox client reads the emulator's address and
// the stored authorisation once for the process, and keeps its link from one journey to the next.
// A reset of the emulator would revoke that link; each journey empties the server's files instead.
void SyncWhileEditingJourney::initTestCase() {
    DropboxEmulator::Options options;
    options.switchableNetwork = true;
    m_emulator = std::make_unique<DropboxEmulator>(options);
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncWhileEditingJourney::cleanupTestCase() {
    m_emulator.reset();
}

void SyncWhileEditingJourney::init() {
    QVERIFY(m_emulator->setReachable(true));
    QVERIFY(m_emulator->clearFaults());
    for (const QJsonObject &entry : m_emulator->tree()) {
        const QString path = entry.value(QLatin1String("path_display")).toString();
        if (path.count(QLatin1Char('/')) == 1)
            QVERIFY(m_emulator->remove(path));
    }
    QVERIFY(m_emulator->tree().isEmpty());
    QVERIFY(m_emulator->clearRequestLog());
    m_kelvora = std::make_unique<RunningKelvora>();
    // Linked before the program first reads the keychain (at the first journey's launch).
    QVERIFY(m_emulator->storeIssuedTokens(platform::Keychain::standard()));
}

void SyncWhileEditingJourney::cleanup() {
    m_kelvora.reset();
}

void SyncWhileEditingJourney::launchAndOpen(const QMap<QString, QByteArray> &documents,
                                            const QString &opened) {
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        QVERIFY(writeBytes(local(it.key()), it.value()));
    QVERIFY(m_kelvora->launch());
    QVERIFY(engine() && engine()->isLinked());
    QVERIFY2(m_kelvora->openFromDocumentBrowser(opened), qPrintable(m_kelvora->describe()));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(m_kelvora->describe()));
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        QCOMPARE(m_emulator->fileContents(server(it.key())), it.value());
}

bool SyncWhileEditingJourney::syncFromTheMenu(const QString &row) {
    return startSyncFromTheMenu(row) && syncIsOver();
}

bool SyncWhileEditingJourney::startSyncFromTheMenu(const QString &row) {
    RunningKelvora &kelvora = *m_kelvora;
    return kelvora.click(folderMenuButton(kelvora)) &&
           kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, row));
}

bool SyncWhileEditingJourney::syncIsOver() {
    return RunningKelvora::waitFor([this] { return !engine()->isSyncInProgress(); },
                                   SyncTimeoutMs) &&
           m_emulator->waitUntilQuiet() &&
           RunningKelvora::waitFor([this] { return !engine()->isSyncInProgress(); }, SyncTimeoutMs);
}

bool SyncWhileEditingJourney::chooseFromTheDocumentMenu(const QString &row) {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *title = titleOf(kelvora, QStringLiteral("Document title"));
    QAccessibleInterface *bar = title ? title->parent() : nullptr;
    return bar &&
           kelvora.click(RunningKelvora::findInside(bar, QAccessible::Button,
                                                    QStringLiteral("Document Menu"))) &&
           kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, row));
}

bool SyncWhileEditingJourney::networkChanged(bool reachable) {
    for (platform::Reachability *probe :
         engine()->syncController()->findChildren<platform::Reachability *>())
        probe->probeNow();
    return RunningKelvora::waitFor(
        [&] { return engine()->syncController()->isServerReachable() == reachable; }, 10000);
}

QString SyncWhileEditingJourney::editorPath() const {
    QTextEdit *text = surface();
    shell::WindowHost *host = text ? shell::WindowHost::of(text) : nullptr;
    shell::ApplicationViewController *root = host ? host->applicationViewController() : nullptr;
    if (!root)
        return QString();
    for (shell::BrowserViewController *pane : {root->primaryBrowser(), root->secondaryBrowser()}) {
        shell::ItemViewController *item = pane ? pane->currentItemViewController() : nullptr;
        if (item && item->isFileViewController() && item->isViewLoaded() &&
            item->view()->isAncestorOf(text))
            return item->path();
    }
    return QString();
}

QStringList SyncWhileEditingJourney::serverNames() {
    const QString prefix = server(QString());
    QStringList names;
    for (const QJsonObject &entry : m_emulator->tree()) {
        const QString path = entry.value(QLatin1String("path_display")).toString();
        if (!path.startsWith(prefix))
            continue;
        const bool folder = entry.value(QLatin1String(".tag")).toString() == u"folder";
        names.append(path.mid(prefix.size()) + (folder ? QStringLiteral("/") : QString()));
    }
    names.sort();
    return names;
}

QStringList SyncWhileEditingJourney::localNames() const {
    const QString root = local(QString());
    QStringList names;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        names.append(entry.filePath().mid(root.size()) +
                     (entry.isDir() ? QStringLiteral("/") : QString()));
    }
    names.sort();
    return names;
}

// Here the open document is renamed by its title, once to a new name and once in letter case
// alone; its folder, synced, keeps its name. On the other computer a document is moved into
// another folder under a new name, and that folder is renamed. After each sync both sides hold the
// new names alone, with their text, and no conflict copy.
void SyncWhileEditingJourney::renamesHereAndThereArriveWhole() {
    launchAndOpen({{QStringLiteral("Notes/Plan.txt"), "Groceries, then the errands.\n"},
                   {QStringLiteral("Notes/Other.txt"), "Something else.\n"},
                   {QStringLiteral("Archive/Old.txt"), "Kept as it is.\n"}},
                  QStringLiteral("Notes/Plan.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    const QString text = QStringLiteral("Groceries, then the errands.\n");
    // What the server holds besides (the sample documents), and the names after a rename.
    QStringList names = serverNames();
    QVERIFY(names.contains(QStringLiteral("Notes/Plan.txt")));
    const auto rename = [&names](const QString &from, const QString &to) {
        for (QString &name : names) {
            if (name.startsWith(from))
                name = to + name.mid(from.size());
        }
        names.sort();
    };
    const auto renameTheDocument = [&](const QString &title) {
        QVERIFY2(chooseFromTheDocumentMenu(QStringLiteral("Rename")),
                 qPrintable(kelvora.describe()));
        QLineEdit *field = nullptr;
        QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
        QCOMPARE(field->accessibleName(), QStringLiteral("Document title"));
        kelvora.type(title + QLatin1Char('\n'));
        QTRY_VERIFY2(QDir(local(QStringLiteral("Notes")))
                         .entryList(QDir::Files)
                         .contains(title + QStringLiteral(".txt")),
                     qPrintable(title));
    };

    renameTheDocument(QStringLiteral("Plan for May"));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    rename(QStringLiteral("Notes/Plan.txt"), QStringLiteral("Notes/Plan for May.txt"));
    QCOMPARE(serverNames(), names);
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/Plan for May.txt"))),
             text.toUtf8());

    renameTheDocument(QStringLiteral("Plan For May"));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    rename(QStringLiteral("Notes/Plan for May.txt"), QStringLiteral("Notes/Plan For May.txt"));
    QCOMPARE(serverNames(), names);
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/Plan For May.txt"))),
             text.toUtf8());

    // The synced folder keeps its name: the alert says where it can be renamed.
    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"))));
    QLineEdit *folderTitle = nullptr;
    QTRY_VERIFY(folderTitle = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(folderTitle->accessibleName(), QStringLiteral("Folder title"));
    kelvora.type(QStringLiteral("Notebook\n"));
    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    QVERIFY2(alertShownWhole(ok).contains(
                 PathController::syncedFoldersCannotBeRenamedError().description()),
             qPrintable(alertShownWhole(ok).join(u'|')));
    QVERIFY(kelvora.click(ok));
    QTRY_COMPARE(folderTitle->text(), QStringLiteral("Notes"));
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Notebook"))));

    // There: the other document moves into the other folder under a new name, and that folder is
    // renamed.
    QVERIFY(m_emulator->move(server(QStringLiteral("Notes/Other.txt")),
                             server(QStringLiteral("Archive/Other things.txt"))));
    QVERIFY(m_emulator->move(server(QStringLiteral("Archive")), server(QStringLiteral("Attic"))));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    rename(QStringLiteral("Notes/Other.txt"), QStringLiteral("Archive/Other things.txt"));
    rename(QStringLiteral("Archive/"), QStringLiteral("Attic/"));
    QCOMPARE(serverNames(), names);
    for (const QString &name : names)
        QVERIFY2(QFileInfo::exists(local(name)), qPrintable(name));
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Archive"))));
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Notes/Other.txt"))));
    QCOMPARE(readBytes(local(QStringLiteral("Attic/Old.txt"))), QByteArray("Kept as it is.\n"));
    QCOMPARE(readBytes(local(QStringLiteral("Attic/Other things.txt"))),
             QByteArray("Something else.\n"));
    QCOMPARE(QDir(local(QStringLiteral("Notes"))).entryList(QDir::Files),
             QStringList{QStringLiteral("Plan For May.txt")});
    // The list shows the open document's new name alone, and the document keeps its text.
    QTRY_COMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("Plan For May")});
    QCOMPARE(editorText(kelvora), text);

    // There, the open document and its folder are renamed in letter case: here both follow, and
    // what the user types next is kept in the document under its new name.
    QVERIFY(m_emulator->move(server(QStringLiteral("Notes")), server(QStringLiteral("NOTES"))));
    QVERIFY(m_emulator->move(server(QStringLiteral("NOTES/Plan For May.txt")),
                             server(QStringLiteral("NOTES/PLAN FOR MAY.txt"))));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    rename(QStringLiteral("Notes/"), QStringLiteral("NOTES/"));
    rename(QStringLiteral("NOTES/Plan For May.txt"), QStringLiteral("NOTES/PLAN FOR MAY.txt"));
    QCOMPARE(serverNames(), names);
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Notes"))));
    QCOMPARE(QDir(local(QStringLiteral("NOTES"))).entryList(QDir::Files),
             QStringList{QStringLiteral("PLAN FOR MAY.txt")});
    QTRY_COMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("PLAN FOR MAY")});
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("And the post."));
    const QByteArray written = (text + QStringLiteral("And the post.")).toUtf8();
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(QStringLiteral("NOTES/PLAN FOR MAY.txt"))), written,
                              10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(serverNames(), names);
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("NOTES/PLAN FOR MAY.txt"))), written);
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Notes"))));
}

// A folder made while Dropbox cannot be reached is not synced yet, and can be renamed here: renamed
// by its title while its document is open, the folder and the document move, what the user types
// next is kept in the moved document, and once Dropbox is back the new name alone goes up.
void SyncWhileEditingJourney::aFolderNotSyncedYetIsRenamedWithItsDocumentOpen() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(m_emulator->setReachable(false));
    const QByteArray idea = "A first idea.\n";
    QVERIFY(writeBytes(local(QStringLiteral("Drafts/Idea.txt")), idea));
    QVERIFY(kelvora.launch());
    QVERIFY(engine() && engine()->isLinked());
    QVERIFY(networkChanged(false));
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Drafts/Idea.txt")),
             qPrintable(kelvora.describe()));
    QCOMPARE(editorText(kelvora), QString::fromUtf8(idea));

    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"))));
    QLineEdit *folderTitle = nullptr;
    QTRY_VERIFY(folderTitle = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(folderTitle->text(), QStringLiteral("Drafts"));
    kelvora.type(QStringLiteral("Ideas\n"));
    QTRY_VERIFY2(QFileInfo::exists(local(QStringLiteral("Ideas/Idea.txt"))),
                 qPrintable(kelvora.describe()));
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Drafts"))));

    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("And a second."));
    const QByteArray written = idea + "And a second.";
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(QStringLiteral("Ideas/Idea.txt"))), written, 10000);
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Drafts"))));

    QVERIFY(m_emulator->setReachable(true));
    QVERIFY(networkChanged(true));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Ideas/Idea.txt"))), written);
    const QStringList names = serverNames();
    QVERIFY2(!names.contains(QStringLiteral("Drafts/")), qPrintable(names.join(u", ")));
    QCOMPARE(editorText(kelvora), QString::fromUtf8(written));
}

void SyncWhileEditingJourney::aDocumentMovedThereWhileTypedInFollowsItsNewName_data() {
    QTest::addColumn<QString>("from");     // what the other computer moves
    QTest::addColumn<QString>("to");       // and where
    QTest::addColumn<QString>("document"); // where the open document is afterwards
    QTest::addColumn<bool>("savedFirst");  // the typing is saved before the sync, not yet sent
    const QString plan = QStringLiteral("Notes/Plan.txt");
    QTest::newRow("renamed, typing unsaved") << plan << "Notes/Plan for May.txt"
                                             << "Notes/Plan for May.txt" << false;
    QTest::newRow("renamed, typing saved") << plan << "Notes/Plan for May.txt"
                                           << "Notes/Plan for May.txt" << true;
    QTest::newRow("renamed in letter case, typing unsaved") << plan << "Notes/PLAN.txt"
                                                            << "Notes/PLAN.txt" << false;
    QTest::newRow("moved into another folder, typing unsaved") << plan << "Archive/Plan.txt"
                                                               << "Archive/Plan.txt" << false;
    QTest::newRow("moved into another folder, typing saved") << plan << "Archive/Plan.txt"
                                                             << "Archive/Plan.txt" << true;
    QTest::newRow("its folder renamed, typing unsaved") << "Notes"
                                                        << "Journal"
                                                        << "Journal/Plan.txt" << false;
    QTest::newRow("its folder renamed, typing saved") << "Notes"
                                                      << "Journal"
                                                      << "Journal/Plan.txt" << true;
}

// On the other computer the document being written here is renamed, moved into another folder,
// or its folder is renamed. The editor
// follows it: what the user typed, saved or not yet, ends up in the document under its new name
// on both sides, and nothing is left under the old name, nor a copy of it.
void SyncWhileEditingJourney::aDocumentMovedThereWhileTypedInFollowsItsNewName() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, document);
    QFETCH(bool, savedFirst);
    const QByteArray text = "Groceries, then the errands.\n";
    launchAndOpen({{QStringLiteral("Notes/Plan.txt"), text},
                   {QStringLiteral("Notes/Other.txt"), "Something else.\n"},
                   {QStringLiteral("Archive/Old.txt"), "Kept as it is.\n"}},
                  QStringLiteral("Notes/Plan.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    QStringList names = serverNames();
    for (QString &name : names) {
        if (name.startsWith(from))
            name = to + name.mid(from.size());
    }
    names.sort();

    QVERIFY(m_emulator->move(server(from), server(to)));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("And the post."));
    const QByteArray written = text + "And the post.";
    if (savedFirst) {
        // The save sends the sync on its way.
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(document)), written, SyncTimeoutMs);
    } else {
        QCOMPARE(readBytes(local(QStringLiteral("Notes/Plan.txt"))), text);
        QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(document)), written, 10000);
    }
    // The file is under its new name before the editor has heard of it: the editor follows it.
    QTRY_COMPARE(editorPath(), local(document));
    QCOMPARE(kelvora.find(QAccessible::EditableText, QStringLiteral("Document title"))
                 ->text(QAccessible::Value),
             QFileInfo(document).completeBaseName());
    QCOMPARE(editorText(kelvora), QString::fromUtf8(written));
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));

    QCOMPARE(serverNames(), names);
    QCOMPARE(localNames(), names);
    QCOMPARE(m_emulator->fileContents(server(document)), written);
    QCOMPARE(readBytes(local(document)), written);
    QCOMPARE(editorText(kelvora), QString::fromUtf8(written));
}

void SyncWhileEditingJourney::aDocumentLeftAsTheSyncMovesItFollowsItsNewName_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("typedAtTheMove"); // typed as the file moves, not saved yet
    const QString plan = QStringLiteral("Notes/Plan.txt");
    const QString typed = QStringLiteral(" Then home.");
    QTest::newRow("moved into another folder") << plan << "Archive/Plan.txt"
                                               << "Archive/Plan.txt" << QString();
    QTest::newRow("moved into another folder, typing unsaved") << plan << "Archive/Plan.txt"
                                                               << "Archive/Plan.txt" << typed;
    QTest::newRow("renamed") << plan << "Notes/Plan for May.txt"
                             << "Notes/Plan for May.txt" << QString();
    QTest::newRow("renamed, typing unsaved") << plan << "Notes/Plan for May.txt"
                                             << "Notes/Plan for May.txt" << typed;
    QTest::newRow("its folder renamed") << "Notes"
                                        << "Journal"
                                        << "Journal/Plan.txt" << QString();
    QTest::newRow("its folder renamed, typing unsaved") << "Notes"
                                                        << "Journal"
                                                        << "Journal/Plan.txt" << typed;
}

// The sync follows here a move made on the other computer, and the user leaves the text at that
// very moment, before the editor has been told (the moment is held by a hook at the move): the
// editor's pass finds the document under its new name rather than taking it for gone. It keeps
// showing the text, what was typed is saved there, and no copy of it is made anywhere.
void SyncWhileEditingJourney::aDocumentLeftAsTheSyncMovesItFollowsItsNewName() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, document);
    QFETCH(QString, typedAtTheMove);
    const QByteArray text = "Groceries, then the errands.\n";
    launchAndOpen({{QStringLiteral("Notes/Plan.txt"), text},
                   {QStringLiteral("Notes/Other.txt"), "Something else.\n"},
                   {QStringLiteral("Archive/Old.txt"), "Kept as it is.\n"}},
                  QStringLiteral("Notes/Plan.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    QStringList names = serverNames();
    for (QString &name : names) {
        if (name.startsWith(from))
            name = to + name.mid(from.size());
    }
    names.sort();
    QVERIFY(m_emulator->move(server(from), server(to)));

    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("And the post."));
    const QString saved = QString::fromUtf8(text) + QStringLiteral("And the post.");
    const QString written = saved + typedAtTheMove;

    // At the move, the file is under its new name and nothing has been told of it yet.
    bool heldTheMove = false;
    QString shownAfterLeaving;
    QString pathAfterLeaving;
    PathController::setTestHooks({[&](const QString &movedFrom, const QString &) {
        if (heldTheMove || movedFrom != local(from))
            return;
        heldTheMove = true;
        // Keys go straight to the control that has the keyboard: sent to the window, they would
        // first let the waiting events through, the report of the move among them.
        QTest::keyClicks(RunningKelvora::focusWidget(), typedAtTheMove);
        QTest::keyClick(RunningKelvora::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        shownAfterLeaving = editorText(kelvora);
        pathAfterLeaving = editorPath();
    }});
    // The save sends the sync on its way, and it meets the move.
    const bool moveMet = RunningKelvora::waitFor([&] { return heldTheMove; }, SyncTimeoutMs);
    PathController::setTestHooks({});
    QVERIFY2(moveMet, qPrintable(kelvora.describe()));
    QCOMPARE(shownAfterLeaving, written);
    QCOMPARE(pathAfterLeaving, local(document));
    QVERIFY2(syncIsOver(), qPrintable(kelvora.describe()));

    QCOMPARE(editorPath(), local(document));
    QCOMPARE(editorText(kelvora), written);
    QCOMPARE(readBytes(local(document)), written.toUtf8());
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(localNames(), names);
    QCOMPARE(serverNames(), names);
    QCOMPARE(m_emulator->fileContents(server(document)), written.toUtf8());
    QCOMPARE(editorText(kelvora), written);
}

void SyncWhileEditingJourney::aDocumentKeepsItsEncodingThroughAMerge_data() {
    QTest::addColumn<QString>("encoding");
    QTest::newRow("Windows-1252") << "windows-1252";
    QTest::newRow("UTF-16 with its mark") << "UTF-16LE";
}

// A document another program wrote in its own encoding: a line typed here at the top while the
// other computer adds one at the end. Both lines end up in the editor and in the file on both
// sides, which keeps its encoding, and there is no conflict copy.
void SyncWhileEditingJourney::aDocumentKeepsItsEncodingThroughAMerge() {
    QFETCH(QString, encoding);
    launchAndOpen({{QStringLiteral("Notes/Letter.txt"), encoded(Letter, encoding)}},
                  QStringLiteral("Notes/Letter.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    QCOMPARE(editorText(kelvora), Letter);

    const QString theirs = QStringLiteral("P.S. Bring the maps.\n");
    QVERIFY(m_emulator->putFile(server(QStringLiteral("Notes/Letter.txt")),
                                encoded(Letter + theirs, encoding)));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    const QString mine = QStringLiteral("Hello again! ");
    kelvora.type(mine);

    // The save sends the sync on its way: the other computer's line comes in.
    const QString expected = mine + Letter + theirs;
    QTRY_COMPARE_WITH_TIMEOUT(editorText(kelvora), expected, SyncTimeoutMs);
    QVERIFY(RunningKelvora::waitFor(
        [&] {
            return m_emulator->fileContents(server(QStringLiteral("Notes/Letter.txt"))) ==
                   encoded(expected, encoding);
        },
        SyncTimeoutMs));
    QVERIFY(m_emulator->waitUntilQuiet());
    QCOMPARE(readBytes(local(QStringLiteral("Notes/Letter.txt"))), encoded(expected, encoding));
    QCOMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("Letter")});
}

// With the network gone, the user writes on and the document is saved; once the network is
// back, that change goes up and nothing else moves.
void SyncWhileEditingJourney::writingOfflineGoesUpOnceBack() {
    launchAndOpen({{QStringLiteral("Notes/Plan.txt"), "Groceries, then the errands.\n"},
                   {QStringLiteral("Notes/Other.txt"), "Something else.\n"}},
                  QStringLiteral("Notes/Plan.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;

    QVERIFY(m_emulator->setReachable(false));
    QVERIFY(networkChanged(false));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("And the post."));
    const QByteArray written = "Groceries, then the errands.\nAnd the post.";
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(QStringLiteral("Notes/Plan.txt"))), written, 10000);
    const int caret = surface()->textCursor().position();

    m_emulator->clearRequestLog();
    QVERIFY(m_emulator->setReachable(true));
    QVERIFY(networkChanged(true));
    QVERIFY(RunningKelvora::waitFor(
        [&] {
            return m_emulator->fileContents(server(QStringLiteral("Notes/Plan.txt"))) == written;
        },
        SyncTimeoutMs));
    QVERIFY(m_emulator->waitUntilQuiet());
    QVERIFY(
        RunningKelvora::waitFor([this] { return !engine()->isSyncInProgress(); }, SyncTimeoutMs));
    QStringList moved;
    for (const QJsonObject &request : m_emulator->requestLog()) {
        const QString route = request.value(QLatin1String("route")).toString();
        if (route == u"files/upload" || route == u"files/download" || route == u"files/delete_v2" ||
            route == u"files/create_folder_v2")
            moved.append(route + QLatin1Char(' ') +
                         request.value(QLatin1String("path")).toString());
    }
    QCOMPARE(moved, QStringList{QStringLiteral("files/upload ") +
                                server(QStringLiteral("Notes/Plan.txt"))});
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/Other.txt"))),
             QByteArray("Something else.\n"));
    QCOMPARE(readBytes(local(QStringLiteral("Notes/Other.txt"))), QByteArray("Something else.\n"));
    QStringList rows = folderRowNames(kelvora);
    rows.sort();
    QCOMPARE(rows, (QStringList{QStringLiteral("Other"), QStringLiteral("Plan")}));
    // The editor is as the user left it.
    QCOMPARE(editorText(kelvora), QString::fromUtf8(written));
    QCOMPARE(surface()->textCursor().position(), caret);
}

// The other computer changed the first line; here the user types on at the end. The download
// that the last save set off arrives while the user is typing: the editor shows both, the caret
// stays where the user types, and undo takes back only the user's own typing, never the other
// computer's change.
void SyncWhileEditingJourney::aDownloadMergesIntoTheTextBeingTyped() {
    const QString original = QStringLiteral("A plan for the week.\nMonday: write.\n");
    launchAndOpen({{QStringLiteral("Notes/Week.txt"), original.toUtf8()}},
                  QStringLiteral("Notes/Week.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);

    // Their change; the download that brings it is slow.
    const QString theirLine = QStringLiteral("The plan for the whole week.\n");
    QVERIFY(m_emulator->putFile(server(QStringLiteral("Notes/Week.txt")),
                                (theirLine + original.mid(original.indexOf(u'\n') + 1)).toUtf8()));
    QVERIFY(m_emulator->addFault({{QStringLiteral("route"), QStringLiteral("files/download")},
                                  {QStringLiteral("delay_ms"), 1500},
                                  {QStringLiteral("count"), 1}}));
    // A first line typed is saved, which sets the sync off.
    const QString first = QStringLiteral("Tuesday: read.\n");
    kelvora.type(first);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(QStringLiteral("Notes/Week.txt"))),
                              (original + first).toUtf8(), 10000);
    // The user types on, a key at a time, until the other computer's line shows.
    const QString second = QStringLiteral("Wednesday: walk by the river, then rest, and in the "
                                          "evening write to Sam about the maps for May.");
    QString typed;
    const auto theirsShown = [&] { return editorText(kelvora).startsWith(theirLine); };
    for (const QChar key : second) {
        if (theirsShown())
            break;
        kelvora.type(QString(key));
        typed += key;
        RunningKelvora::waitFor(theirsShown, 150);
    }
    QVERIFY2(theirsShown(), qPrintable(editorText(kelvora)));
    QVERIFY(typed.size() < second.size());
    const QString mine = original + first + typed;
    const QString merged = theirLine + mine.mid(mine.indexOf(u'\n') + 1);
    QCOMPARE(editorText(kelvora), merged);
    QCOMPARE(surface()->textCursor().position(), int(merged.size()));
    // Undo takes back the user's own typing, never their change; redo brings the typing back.
    kelvora.press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(theirsShown(), qPrintable(editorText(kelvora)));
    QVERIFY(editorText(kelvora) != merged);
    kelvora.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editorText(kelvora), merged);

    // Everything reaches the file and the server.
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(QStringLiteral("Notes/Week.txt"))), merged.toUtf8(),
                              10000);
    QVERIFY(RunningKelvora::waitFor(
        [&] {
            return m_emulator->fileContents(server(QStringLiteral("Notes/Week.txt"))) ==
                   merged.toUtf8();
        },
        SyncTimeoutMs));
    QCOMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("Week")});
}

void SyncWhileEditingJourney::undoIsTheUsersOwnWhenWordsMeetWords_data() {
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("overlaps");
    QTest::addColumn<bool>("typingAfter");
    const QString cleanly = QStringLiteral("Hello. Mine one.\nSecond line, theirs.\n");
    const QString over = QStringLiteral("Hello. Their words instead.\nSecond line.\n");
    QTest::newRow("clean merge, typing before") << cleanly << false << false;
    QTest::newRow("clean merge, typing after") << cleanly << false << true;
    QTest::newRow("overlapping change, typing before") << over << true << false;
    QTest::newRow("overlapping change, typing after") << over << true << true;
}

// The user types a sentence, which syncs; the other computer changes the document (elsewhere in
// it, or that very sentence); the user types on beside the sentence, and the sync brings the
// other computer's change, then the user may type more. The user is told exactly when a copy
// was made, and where; Ctrl+Z and Ctrl+Shift+Z through the whole history never take the other
// computer's words out of the file or off the server; and every text that existed is somewhere.
void SyncWhileEditingJourney::undoIsTheUsersOwnWhenWordsMeetWords() {
    QFETCH(QString, theirs);
    QFETCH(bool, overlaps);
    QFETCH(bool, typingAfter);
    const QString story = QStringLiteral("Notes/Story.txt");
    launchAndOpen({{story, "Hello.\nSecond line.\n"}}, story);
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    kelvora.press(Qt::Key_End);
    kelvora.type(QStringLiteral(" Mine one."));
    const QString mineOne = QStringLiteral("Hello. Mine one.\nSecond line.\n");
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(story)), mineOne.toUtf8(), 10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(m_emulator->fileContents(server(story)), mineOne.toUtf8());

    // The other computer's change, then the user's next words beside the first.
    QVERIFY(m_emulator->putFile(server(story), theirs.toUtf8()));
    kelvora.press(Qt::Key_Left);
    kelvora.press(Qt::Key_Right);
    kelvora.type(QStringLiteral(" Mine two."));
    const QString mine = QStringLiteral("Hello. Mine one. Mine two.\nSecond line.\n");
    // Saved: the save sets a sync off, which may bring the change at once.
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(local(story)) != mineOne.toUtf8(), 10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));

    const QStringList copies =
        QDir(local(QStringLiteral("Notes"))).entryList({QStringLiteral("Story (*")}, QDir::Files);
    QVERIFY2(copies.size() == (overlaps ? 1 : 0),
             qPrintable(QDir(local(QStringLiteral("Notes"))).entryList(QDir::Files).join(u'|') +
                        QStringLiteral(" shows: ") + editorText(kelvora)));
    const QString theirWords =
        overlaps ? QStringLiteral("Their words instead.") : QStringLiteral(", theirs.");
    // Told at once, in this window, when and only when a copy was made: which text shows and
    // where the other is kept.
    if (overlaps) {
        QTRY_COMPARE(Notices::titles(), QStringList{QStringLiteral("“Story.txt” Has a Conflict")});
        const Notices::Shown notice = Notices::shown().constFirst();
        QVERIFY2(notice.message.contains(QStringLiteral("now shows the other computer’s")),
                 qPrintable(notice.message));
        QVERIFY2(notice.message.contains(QStringLiteral("“%1”").arg(copies.constFirst())),
                 qPrintable(notice.message));
        QCOMPARE(readBytes(local(QStringLiteral("Notes/") + copies.constFirst())), mine.toUtf8());
        QVERIFY(platform::Alert::visibleAlerts().isEmpty());
        QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    }
    QTRY_VERIFY2(editorText(kelvora).contains(theirWords),
                 qPrintable(editorText(kelvora) + QStringLiteral(" file: ") +
                            QString::fromUtf8(readBytes(local(story)))));
    if (!overlaps) {
        QCOMPARE(editorText(kelvora),
                 QStringLiteral("Hello. Mine one. Mine two.\nSecond line, theirs.\n"));
        QVERIFY(Notices::shown().isEmpty());
    }
    if (typingAfter) {
        QVERIFY(kelvora.click(
            kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
        QTRY_VERIFY(surface()->hasFocus());
        kelvora.press(Qt::Key_End, Qt::ControlModifier);
        kelvora.press(Qt::Key_Up);
        kelvora.press(Qt::Key_End);
        kelvora.type(QStringLiteral(" Mine three."));
    }
    const QString merged = editorText(kelvora);

    // Undo all the way and redo all the way: the other computer's words stay in the text, and
    // so in the file and on the server once saved and synced.
    QStringList undone{merged};
    for (int press = 0; press < 8; ++press) {
        kelvora.press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(editorText(kelvora).contains(theirWords), qPrintable(editorText(kelvora)));
        if (editorText(kelvora) != undone.constLast())
            undone.append(editorText(kelvora));
    }
    // The user's own steps come off one by one, back to the first that the change overlaps.
    QStringList expectedUndone{merged};
    if (typingAfter)
        expectedUndone.append(overlaps ? theirs : mine.left(mine.indexOf(u'\n')) + theirs.mid(16));
    if (!overlaps)
        expectedUndone << QStringLiteral("Hello. Mine one.\nSecond line, theirs.\n")
                       << QStringLiteral("Hello.\nSecond line, theirs.\n");
    QCOMPARE(undone, expectedUndone);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(story)), undone.constLast().toUtf8(), 10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QVERIFY(m_emulator->fileContents(server(story))
                .value_or(QByteArray())
                .contains(theirWords.toUtf8()));
    for (int press = 0; press < 8; ++press)
        kelvora.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editorText(kelvora), merged);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(story)), merged.toUtf8(), 10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(m_emulator->fileContents(server(story)), merged.toUtf8());

    // Every text that existed is somewhere: the user's in the document or its copy, the other
    // computer's in the document, here and on the server.
    QString everything = QString::fromUtf8(readBytes(local(story)));
    for (const QString &copy : copies) {
        everything += QString::fromUtf8(readBytes(local(QStringLiteral("Notes/") + copy)));
        QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/") + copy)),
                 readBytes(local(QStringLiteral("Notes/") + copy)));
    }
    for (const QString &words :
         {QStringLiteral("Mine one."), QStringLiteral("Mine two."), theirWords})
        QVERIFY2(everything.contains(words), qPrintable(words));
    QVERIFY(Notices::shown().isEmpty());
}

void SyncWhileEditingJourney::oneConflictMakesOneCopyAndOneNotice_data() {
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<bool>("otherOpened"); // the notice's button opens the other version
    QTest::newRow("one window, the sync and the editor meet the change") << 1 << true << false;
    QTest::newRow("two windows, their editors meet the change") << 2 << false << false;
    QTest::newRow("two windows, the sync and their editors meet the change") << 2 << true << false;
    QTest::newRow("one window, the other version opened from the notice") << 1 << true << true;
}

// The document is open in one window or in two; the other computer rewrites a sentence that the
// user rewrites here too, while the download that brings it is held halfway. With savedFirst the
// user's first words were saved before the download came (the sync cannot merge them and keeps
// them in a copy), and the user's words typed meanwhile meet the change in the editor as well.
// One conflict, one copy: it holds all the user's words, every window goes on in it, the document
// keeps the other computer's text, and the user is told once, in the window they type in, with
// the copy's full name (read out as an alert) and a way to open the other version, which shows it.
void SyncWhileEditingJourney::oneConflictMakesOneCopyAndOneNotice() {
    QFETCH(int, windows);
    QFETCH(bool, savedFirst);
    QFETCH(bool, otherOpened);
    const QString story = QStringLiteral("Notes/Story.txt");
    const QString original = QStringLiteral("Hello.\nSecond line.\n");
    QVERIFY(writeBytes(local(story), original.toUtf8()));
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.launch());
    QVERIFY(engine() && engine()->isLinked());
    platform::Window *first = kelvora.window();
    platform::Window *second = nullptr;
    if (windows == 2) {
        // From the document browser: the story in a new window, then in this one.
        QVERIFY(kelvora.click(kelvora.waitForControl(
            QAccessible::ListItem, QCoreApplication::applicationName(), 5000, first)));
        QVERIFY(kelvora.doubleClick(
            kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Notes"), 5000, first)));
        QVERIFY(kelvora.click(
            kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Story"), 5000, first),
            Qt::RightButton));
        QVERIFY(kelvora.click(
            kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Open in a New Window"))));
        QTRY_COMPARE(kelvora.windows().size(), 2);
        second = kelvora.windows().at(1);
        QTRY_COMPARE(editorText(kelvora, second), original);
        QVERIFY(kelvora.doubleClick(
            kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Story"), 5000, first)));
        QTRY_COMPARE(editorText(kelvora, first), original);
    } else {
        QVERIFY2(kelvora.openFromDocumentBrowser(story), qPrintable(kelvora.describe()));
    }
    const auto typeIn = [&](platform::Window *window) {
        // The click that brings the window to the front, as the desktop's window manager does.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(kelvora.click(
            kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"), window)));
        QTRY_VERIFY(RunningKelvora::focusWidget() ==
                    RunningKelvora::widgetOf(kelvora.find(
                        QAccessible::EditableText, QStringLiteral("Document contents"), window)));
        kelvora.press(Qt::Key_Home, Qt::ControlModifier);
        kelvora.press(Qt::Key_End);
    };
    typeIn(first);
    kelvora.type(QStringLiteral(" Mine one."));
    const QString mineOne = QStringLiteral("Hello. Mine one.\nSecond line.\n");
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(story)), mineOne.toUtf8(), 10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(m_emulator->fileContents(server(story)), mineOne.toUtf8());

    // The other computer rewrites the sentence; the download that brings it is held halfway.
    const QString theirs = QStringLiteral("Hello. Their words instead.\nSecond line.\n");
    QVERIFY(m_emulator->putFile(server(story), theirs.toUtf8()));
    QVERIFY(m_emulator->addFault({{QStringLiteral("route"), QStringLiteral("files/download")},
                                  {QStringLiteral("hold"), true},
                                  {QStringLiteral("count"), -1}}));
    QString mine;
    // Where the user types while the download is held: a sync from the menu shows its progress
    // over its window, so the words go in through the other one.
    platform::Window *typing = first;
    if (savedFirst) {
        // Saved, which sets the sync off.
        typeIn(first);
        kelvora.type(QStringLiteral(" Mine two."));
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(local(story)),
                                  "Hello. Mine one. Mine two.\nSecond line.\n", 10000);
        mine = QStringLiteral("Hello. Mine one. Mine second.\nSecond line.\n");
    } else {
        QVERIFY(kelvora.click(folderMenuButton(kelvora, first)));
        QVERIFY(kelvora.click(
            kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Sync All Now"))));
        typing = second;
        mine = QStringLiteral("Hello. Mine first.\nSecond line.\n");
    }
    QVERIFY(RunningKelvora::waitFor([&] { return m_emulator->heldReplies() > 0; }, SyncTimeoutMs));
    // The user rewrites the last words of the sentence, which stay unsaved.
    typeIn(typing);
    for (int letter = 0; letter < 4; ++letter)
        kelvora.press(Qt::Key_Backspace);
    kelvora.type(savedFirst ? QStringLiteral("second.") : QStringLiteral("first."));
    QCOMPARE(editorText(kelvora, typing), mine);
    QVERIFY(m_emulator->clearFaults() && m_emulator->releaseHeldReplies());
    QVERIFY(syncIsOver());

    const QString title = QStringLiteral("“Story.txt” Has a Conflict");
    QTRY_VERIFY2(!Notices::titles().isEmpty(), qPrintable(kelvora.describe()));
    const QString notes = local(QStringLiteral("Notes"));
    const QStringList copies = QDir(notes).entryList({QStringLiteral("Story (*")}, QDir::Files);
    QVERIFY2(copies.size() == 1, qPrintable(copies.join(u'|')));
    const QString copy = copies.constFirst();
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(notes + QLatin1Char('/') + copy), mine.toUtf8(), 10000);
    QCOMPARE(readBytes(local(story)), theirs.toUtf8());
    QCOMPARE(Notices::titles(), QStringList{title});
    const Notices::Shown notice = Notices::shown().constFirst();
    QCOMPARE(notice.row->window(), typing);
    QVERIFY2(notice.message.contains(QStringLiteral("This window shows your version, now kept "
                                                    "in “%1”")
                                         .arg(copy)),
             qPrintable(notice.message));
    QVERIFY(kelvora.find(QAccessible::Button, QStringLiteral("Open Other Version"), typing));
    const QString readOut = readOutAsAlert(kelvora, title);
    QVERIFY2(readOut.contains(QStringLiteral("“%1”").arg(copy)),
             qPrintable(readOut + QLatin1Char('\n') + kelvora.describe()));
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    if (otherOpened) {
        QVERIFY(Notices::answer(notice, QStringLiteral("Open Other Version")));
        QTRY_COMPARE(editorText(kelvora, typing), theirs);
        QCOMPARE(typing->windowTitle(), QStringLiteral("Story.txt \u2014 Kelvora"));
        QCOMPARE(readBytes(notes + QLatin1Char('/') + copy), mine.toUtf8());
        return;
    }
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    // Every window goes on in the copy, and says so.
    for (platform::Window *window : kelvora.windows()) {
        QCOMPARE(editorText(kelvora, window), mine);
        QCOMPARE(window->windowTitle(), QStringLiteral("%1 \u2014 Kelvora").arg(copy));
    }

    // Nothing more: the next sync takes both up, no window tells again, and no copy is added.
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QCOMPARE(m_emulator->fileContents(server(story)), theirs.toUtf8());
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/") + copy)), mine.toUtf8());
    QCOMPARE(QDir(notes).entryList({QStringLiteral("Story (*")}, QDir::Files), copies);
    QVERIFY(Notices::shown().isEmpty());
}

// A document its owner keeps from others (0600) goes up, comes down with a change made on the
// other computer, and meets a change there that clashes with one made here while offline. At each
// moment it is on its way (an upload held before its reply, a download held halfway) and after,
// every file that holds its words is the user's alone: the upload's snapshot in Kelvora's tmp
// folder, the download beside it, the conflict copy, and the sync's store of last-synced texts.
void SyncWhileEditingJourney::aPrivateDocumentStaysPrivateOnItsWay() {
    const QByteArray secret = "Dear diary, nobody else reads this.\n";
    const QByteArray words = "nobody else reads";
    const QString diary = local(QStringLiteral("Notes/Diary.txt"));
    QVERIFY(writeBytes(diary, secret + "Monday: a walk.\n"));
    QVERIFY(QFile::setPermissions(diary, QFile::ReadOwner | QFile::WriteOwner));
    const QString everywhere = m_kelvora->sandbox().path();
    const QString tmp = platform::Sandbox::temporaryPath();
    const QJsonObject hold{{QStringLiteral("hold"), true}, {QStringLiteral("count"), -1}};
    const auto held = [&](const QString &route) {
        QJsonObject fault = hold;
        fault.insert(QStringLiteral("route"), route);
        return m_emulator->addFault(fault);
    };
    const auto letGo = [&] {
        return m_emulator->clearFaults() && m_emulator->releaseHeldReplies();
    };
    RunningKelvora &kelvora = *m_kelvora;

    // Up: the snapshot that is sent waits in the tmp folder until the server answers.
    QVERIFY(held(QStringLiteral("files/upload")));
    QVERIFY(kelvora.launch());
    QVERIFY(engine() && engine()->isLinked());
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Notes/Diary.txt")),
             qPrintable(kelvora.describe()));
    QVERIFY2(startSyncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    QVERIFY(RunningKelvora::waitFor(
        [&] { return m_emulator->heldReplies() > 0 && holdsOneIn(filesHolding(tmp, words), tmp); },
        SyncTimeoutMs));
    QCOMPARE(openToOthers(filesHolding(everywhere, words)), QStringList());
    QVERIFY(letGo());
    QVERIFY(syncIsOver());
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/Diary.txt"))),
             secret + "Monday: a walk.\n");

    // Down: a change from the other computer arrives half way into a file beside the document.
    const QByteArray theirs = secret + "Monday: a walk.\nTuesday: written on the laptop.\n";
    QVERIFY(m_emulator->putFile(server(QStringLiteral("Notes/Diary.txt")), theirs));
    QVERIFY(held(QStringLiteral("files/download")));
    QVERIFY2(startSyncFromTheMenu(QStringLiteral("Sync All Now")), qPrintable(kelvora.describe()));
    const QString notes = local(QStringLiteral("Notes"));
    QVERIFY(RunningKelvora::waitFor(
        [&] {
            const QStringList holding = filesHolding(notes, words).keys();
            return m_emulator->heldReplies() > 0 && holding.size() == 2 && holding.contains(diary);
        },
        SyncTimeoutMs));
    QCOMPARE(openToOthers(filesHolding(everywhere, words)), QStringList());
    QVERIFY(letGo());
    QVERIFY(syncIsOver());
    QCOMPARE(readBytes(diary), theirs);
    QTRY_COMPARE(editorText(kelvora), QString::fromUtf8(theirs));

    // A clash: the same line changed here while offline and there.
    QVERIFY(m_emulator->setReachable(false));
    QVERIFY(networkChanged(false));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QTRY_VERIFY(surface()->hasFocus());
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    kelvora.press(Qt::Key_Down);
    kelvora.press(Qt::Key_End);
    kelvora.type(QStringLiteral(" By the river."));
    const QByteArray mine =
        secret + "Monday: a walk. By the river.\nTuesday: written on the laptop.\n";
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(diary), mine, 10000);
    const QByteArray clashing =
        secret + "Monday: a walk. On the beach.\nTuesday: written on the laptop.\n";
    QVERIFY(m_emulator->putFile(server(QStringLiteral("Notes/Diary.txt")), clashing));
    QVERIFY(m_emulator->setReachable(true));
    QVERIFY(networkChanged(true));
    QStringList copies;
    QVERIFY(RunningKelvora::waitFor(
        [&] {
            copies = QDir(notes).entryList({QStringLiteral("Diary (*")}, QDir::Files);
            return copies.size() == 1;
        },
        SyncTimeoutMs));
    QVERIFY(syncIsOver());
    const QString copy = notes + QLatin1Char('/') + copies.constFirst();
    QCOMPARE(readBytes(copy), mine);
    QCOMPARE(readBytes(diary), clashing);

    // Everything that holds the diary's words now: the diary, its copy and the sync's store.
    const QMap<QString, int> holding = filesHolding(everywhere, words);
    QVERIFY(holding.contains(diary));
    QVERIFY(holding.contains(copy));
    QVERIFY(holding.contains(engine()->pathController()->persistentStorePath()));
    QCOMPARE(openToOthers(holding), QStringList());
}

// A document new on the other computer shows here before it has come down: the user opens it
// from the document browser and types into it while its download is held halfway. When the
// download arrives, the other computer's text takes the document's place and what the user typed
// is kept beside it in a conflict copy, here and in Dropbox; the user types on, and that is kept
// too.
void SyncWhileEditingJourney::wordsTypedIntoADocumentOnItsWayDownAreKept() {
    launchAndOpen({{QStringLiteral("Notes/Plan.txt"), "Groceries, then the errands.\n"}},
                  QStringLiteral("Notes/Plan.txt"));
    if (QTest::currentTestFailed())
        return;
    RunningKelvora &kelvora = *m_kelvora;
    const QString letter = local(QStringLiteral("Notes/Letter.txt"));
    const QByteArray theirs = "Dear Sam,\nwritten on the laptop, and sent from there.\n";
    QVERIFY(m_emulator->putFile(server(QStringLiteral("Notes/Letter.txt")), theirs));
    QVERIFY(m_emulator->addFault({{QStringLiteral("route"), QStringLiteral("files/download")},
                                  {QStringLiteral("hold"), true},
                                  {QStringLiteral("count"), -1}}));
    QVERIFY2(startSyncFromTheMenu(QStringLiteral("Sync This Folder")),
             qPrintable(kelvora.describe()));
    QVERIFY(RunningKelvora::waitFor(
        [&] { return m_emulator->heldReplies() > 0 && QFileInfo::exists(letter); }, SyncTimeoutMs));
    QCOMPARE(readBytes(letter), QByteArray());

    // The folder list says it is on its way; the document browser opens it.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Close Document"))));
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Notes/Letter.txt")),
             qPrintable(kelvora.describe()));
    QTRY_COMPARE(RunningKelvora::focusWidget(), static_cast<QWidget *>(surface()));
    const QString mine = QStringLiteral("My own first lines, typed while it came.\n");
    kelvora.type(mine);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(letter), mine.toUtf8(), 10000);

    QVERIFY(m_emulator->clearFaults() && m_emulator->releaseHeldReplies());
    QVERIFY(syncIsOver());
    QCOMPARE(readBytes(letter), theirs);
    const QString notes = local(QStringLiteral("Notes"));
    const QStringList copies = QDir(notes).entryList({QStringLiteral("Letter (*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = notes + QLatin1Char('/') + copies.first();
    QCOMPARE(readBytes(copy), mine.toUtf8());
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/Letter.txt"))), theirs);
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/") + copies.first())),
             mine.toUtf8());
    // The user is told at once which text shows now and where theirs is kept, and opens theirs
    // from there.
    const Notices::Shown notice = conflictNotice(QStringLiteral("Letter.txt"));
    QVERIFY(notice.row);
    QVERIFY2(notice.message.contains(QStringLiteral("“%1”").arg(copies.first())),
             qPrintable(notice.message));
    QVERIFY(Notices::answer(notice, QStringLiteral("Open Your Version")));
    QTRY_COMPARE(editorText(kelvora), mine);
    QCOMPARE(kelvora.window()->windowTitle(),
             QStringLiteral("%1 \u2014 Kelvora").arg(copies.first()));
    QVERIFY(Notices::shown().isEmpty());

    // Back in the document, the user types on: that goes into the document and up.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Close Document"))));
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Notes/Letter.txt")),
             qPrintable(kelvora.describe()));
    QCOMPARE(editorText(kelvora), QString::fromUtf8(theirs));
    QTRY_COMPARE(RunningKelvora::focusWidget(), static_cast<QWidget *>(surface()));
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(QStringLiteral("P.S. The maps."));
    const QByteArray more = theirs + "P.S. The maps.";
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(letter), more, 10000);
    QVERIFY2(syncFromTheMenu(QStringLiteral("Sync This Folder")), qPrintable(kelvora.describe()));
    QCOMPARE(m_emulator->fileContents(server(QStringLiteral("Notes/Letter.txt"))), more);
    QCOMPARE(readBytes(copy), mine.toUtf8());
    QCOMPARE(
        QDir(notes).entryList(QDir::Files | QDir::Hidden),
        (QStringList{copies.first(), QStringLiteral("Letter.txt"), QStringLiteral("Plan.txt")}));
}

QTEST_MAIN(SyncWhileEditingJourney)
#include "tst_syncwhileediting.moc"
