#include "components/dropbox/ContentHash.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "store/KeychainManager.h"
#include "store/PathController.h"
#include "store/PathOrder.h"
#include "store/ShadowMetadata.h"
#include "store/SyncFiles.h"

#include "StoreFixture.h"

#include <QTest>

#include <utime.h>

namespace {

// A file's modification time set to a whole second, so that it can equal a stored sync date.
void setModified(const QString &path, qint64 seconds) {
    utimbuf times{seconds, seconds};
    QVERIFY(::utime(QFile::encodeName(path).constData(), &times) == 0);
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class LocalStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pathForms_data();
    void pathForms();
    void serverPathToLocal_data();
    void serverPathToLocal();
    void setServerRoot_data();
    void setServerRoot();
    void keychainMirrorWinsOverDefaults();
    void aLocalRootThatCannotBeMadeGivesNoController();
    void aMissingLocalRootIsMadeOnlyAtAFirstLaunchOrAfterAnUnlink_data();
    void aMissingLocalRootIsMadeOnlyAtAFirstLaunchOrAfterAnUnlink();
    void setTextFileTypes_data();
    void setTextFileTypes();
    void setDefaultTextFileTypeAddsItToTheTypes();
    void isPermanentPlaceholder_data();
    void isPermanentPlaceholder();
    void sortInPathOrder_data();
    void sortInPathOrder();
    void untitledItemsTakeTheNextFreeNumber();
    void createNeverReplacesAnEntry_data();
    void createNeverReplacesAnEntry();
    void removeUnchangedItems_data();
    void removeUnchangedItems();
    void removeUnchangedKeepsNewFilesOfASyncedFolder();
    void moveRefusals_data();
    void moveRefusals();
    void caseOnlyRenameMovesAndReportsOnce();
    void removeReportsAndAsksForTheParent();
    void changesOfOneTurnMakeOneNotification();
    void aMoveNotToldYetIsFoundByWhoeverHoldsThePath_data();
    void aMoveNotToldYetIsFoundByWhoeverHoldsThePath();
    void rememberedPaths_data();
    void rememberedPaths();
    void rememberedPathsNeverLeaveTheRoot();
    void twinNamesKeepTheirOwnState();
};

// Path forms -------------------------------------------------------------------------------------

void LocalStoreTest::pathForms_data() {
    QTest::addColumn<QString>("serverRoot");
    QTest::addColumn<QString>("relative"); // below the local root; "!" prefix: an absolute path
    QTest::addColumn<QString>("server");   // "~" stands for the local root
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("remembered");

    const QString none; // a null string
    QTest::newRow("root") << "/Pennrow"
                          << ""
                          << "/Pennrow"
                          << "/"
                          << "";
    QTest::newRow("file") << "/Pennrow"
                          << "/Notes/a.txt"
                          << "/Pennrow/Notes/a.txt"
                          << "/notes/a.txt"
                          << "/Notes/a.txt";
    QTest::newRow("trailing slash") << "/Pennrow"
                                    << "/Notes/"
                                    << "/Pennrow/Notes"
                                    << "/notes"
                                    << "/Notes";
    QTest::newRow("nfd input") << "/Pennrow" << QStringLiteral("/Notes/A\u0308.TXT")
                               << QStringLiteral("/Pennrow/Notes/\u00c4.TXT")
                               << QStringLiteral("/notes/\u00e4.txt")
                               << QStringLiteral("/Notes/\u00c4.TXT");
    QTest::newRow("server root /") << "/"
                                   << "/Notes"
                                   << "/Notes"
                                   << "/notes"
                                   << "/Notes";
    QTest::newRow("outside") << "/Pennrow"
                             << "!/tmp/x.txt"
                             << "/tmp/x.txt" << none << none;
    QTest::newRow("sibling prefix") << "/Pennrow"
                                    << "!~2/a.txt"
                                    << "~2/a.txt" << none << none;
    QTest::newRow("dot dot out") << "/Pennrow"
                                 << "/../x.txt"
                                 << "~/../x.txt" << none << none;
}

void LocalStoreTest::pathForms() {
    QFETCH(QString, serverRoot);
    QFETCH(QString, relative);
    QFETCH(QString, server);
    QFETCH(QString, normalized);
    QFETCH(QString, remembered);
    StoreFixture store;
    store.controller->setServerRoot(serverRoot);
    const QString root = store.controller->localRoot();
    const QString local =
        relative.startsWith(u'!') ? relative.mid(1).replace(u'~', root) : root + relative;
    server.replace(u'~', root);

    if (!relative.contains(QStringLiteral(".."))) {
        QCOMPARE(store.controller->localPathToServer(local), server);
    }
    QCOMPARE(store.controller->localPathToNormalized(local), normalized);
    QCOMPARE(store.controller->localPathToNormalized(local).isNull(), normalized.isNull());
    QCOMPARE(store.controller->localPathToRemembered(local), remembered);
    QCOMPARE(store.controller->localPathToRemembered(local).isNull(), remembered.isNull());
}

void LocalStoreTest::serverPathToLocal_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("local"); // "~" stands for the local root; empty: none
    QTest::newRow("root") << "/Pennrow"
                          << "~";
    QTest::newRow("file") << "/Pennrow/Notes/a.txt"
                          << "~/Notes/a.txt";
    QTest::newRow("lower-case root") << "/pennrow/notes"
                                     << "~/notes";
    QTest::newRow("sibling prefix") << "/Pennrow2/a.txt"
                                    << "";
    QTest::newRow("other folder") << "/Other/a.txt"
                                  << "";
}

void LocalStoreTest::serverPathToLocal() {
    QFETCH(QString, server);
    QFETCH(QString, local);
    StoreFixture store;
    store.controller->setServerRoot(QStringLiteral("Pennrow"));
    const QString result = store.controller->serverPathToLocal(server);
    if (local.isEmpty()) {
        QVERIFY(result.isNull());
    } else {
        QCOMPARE(result, local.replace(u'~', store.controller->localRoot()));
    }
}

void LocalStoreTest::setServerRoot_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("root");
    QTest::newRow("name") << "Pennrow"
                          << "/Pennrow";
    QTest::newRow("rooted") << "/Pennrow"
                            << "/Pennrow";
    QTest::newRow("separators dropped") << "Pen;n\\row"
                                        << "/Pennrow";
    QTest::newRow("empty") << ""
                           << "/";
    QTest::newRow("dot dot") << "../Pennrow/."
                             << "/Pennrow";
    QTest::newRow("nfd") << QStringLiteral("Cafe\u0301") << QStringLiteral("/Caf\u00e9");
}

void LocalStoreTest::setServerRoot() {
    QFETCH(QString, name);
    QFETCH(QString, root);
    StoreFixture store;
    store.controller->setServerRoot(name);
    QCOMPARE(store.controller->serverRoot(), root);
}

void LocalStoreTest::keychainMirrorWinsOverDefaults() {
    TestSandbox sandbox;
    KeychainManager::sharedKeychainManager().setValue(QStringLiteral("/Elsewhere"),
                                                      ServerRootDefaultsKey);
    auto controller = PathController::create();
    QVERIFY(controller);
    QCOMPARE(controller->serverRoot(), QStringLiteral("/Elsewhere"));
    QCOMPARE(platform::UserDefaults::standard().stringForKey(ServerRootDefaultsKey),
             QStringLiteral("/Elsewhere"));
    QVERIFY(KeychainManager::sharedKeychainManager().valueForKey(QStringLiteral("Never")).isNull());
    // The types were not in the keychain: the registered list went there.
    QCOMPARE(KeychainManager::sharedKeychainManager().valueForKey(TextFileExtensionsDefaultsKey),
             QStringLiteral("css,ft,html,brindle,txt,xml"));
}

void LocalStoreTest::aLocalRootThatCannotBeMadeGivesNoController() {
    TestSandbox sandbox;
    const QString file = sandbox.writeFile(QStringLiteral("plain"), "not a folder");
    QVERIFY(!PathController::create(file));
    QVERIFY(!PathController::create(file + QStringLiteral("/below")));
}

namespace {

// What ran before the launch of a case, and where its Documents folder was found.
enum class Before { Nothing, SettingsOnly, AnEarlierLaunch, ThisRun };

} // namespace

Q_DECLARE_METATYPE(Before)

void LocalStoreTest::aMissingLocalRootIsMadeOnlyAtAFirstLaunchOrAfterAnUnlink_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("unlinked");
    QTest::addColumn<bool>("made");
    QTest::newRow("a first launch") << Before::Nothing << false << true;
    QTest::newRow("a first launch after settings alone") << Before::SettingsOnly << false << true;
    QTest::newRow("found at an earlier launch") << Before::AnEarlierLaunch << false << false;
    QTest::newRow("found earlier in this run") << Before::ThisRun << false << false;
    QTest::newRow("found at an earlier launch, then unlinked")
        << Before::AnEarlierLaunch << true << true;
    QTest::newRow("found in this run, then unlinked") << Before::ThisRun << true << true;
}

// Once a run found the Documents folder, a missing one is the user's moved away: nothing makes an
// empty one in its place (the user's `mv` back would land inside it) until an unlink starts over.
void LocalStoreTest::aMissingLocalRootIsMadeOnlyAtAFirstLaunchOrAfterAnUnlink() {
    QFETCH(Before, before);
    QFETCH(bool, unlinked);
    QFETCH(bool, made);
    TestSandbox sandbox;
    const QString documents = platform::Sandbox::documentsPath();
    const QString away = documents + QStringLiteral(" (away)");
    if (before == Before::SettingsOnly) {
        platform::UserDefaults::standard().setString(QStringLiteral("Probe"), QStringLiteral("1"));
        QVERIFY(platform::UserDefaults::standard().synchronize());
    } else if (before == Before::AnEarlierLaunch) {
        QVERIFY(PathController::create());
        QVERIFY(QFileInfo(documents).isDir());
        QVERIFY(QDir().rename(documents, away));
    }

    auto controller = PathController::create();
    QVERIFY(controller);
    if (before == Before::ThisRun) {
        QVERIFY(QFileInfo(documents).isDir());
    }
    if (unlinked) {
        QVERIFY(controller->resetShadowStore());
    }
    if (before == Before::ThisRun) {
        QVERIFY(QDir().rename(documents, away));
    }
    platform::Error error;
    const QString created = controller->createItemAtPath({}, false, &error);
    QCOMPARE(!created.isNull(), made);
    QCOMPARE(QFileInfo(documents).isDir(), made);
    if (!made) {
        QCOMPARE(error.description(),
                 platform::Sandbox::documentsFolderMissingError(documents).description());
        QVERIFY(!controller->ensureLocalRoot());
        QVERIFY(!QFileInfo::exists(documents));
    }
}

// File types -------------------------------------------------------------------------------------

void LocalStoreTest::setTextFileTypes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The empty entry is the empty type (files without an extension); it sorts first.
    QTest::newRow("trim, case, repeats, empty") << " TXT, md ,txt,,Markdown"
                                                << ",markdown,md,txt";
    QTest::newRow("default added") << "md"
                                   << "md,txt";
    QTest::newRow("only commas") << ",, ,"
                                 << ",txt";
    QTest::newRow("line breaks") << "css\n,\tHTML\r\n"
                                 << "css,html,txt";
    QTest::newRow("code-unit order") << "b,B,a,_x"
                                     << "_x,a,b,txt";
}

void LocalStoreTest::setTextFileTypes() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    StoreFixture store;
    PathController::textFileTypes(); // cached before the change
    PathController::setTextFileTypes(typed);
    QCOMPARE(platform::UserDefaults::standard().stringForKey(TextFileExtensionsDefaultsKey),
             stored);
    QCOMPARE(KeychainManager::sharedKeychainManager().valueForKey(TextFileExtensionsDefaultsKey),
             stored);
    const QStringList list = stored.split(u',');
    QCOMPARE(PathController::textFileTypes(), QSet<QString>(list.cbegin(), list.cend()));
}

void LocalStoreTest::setDefaultTextFileTypeAddsItToTheTypes() {
    StoreFixture store;
    PathController::setDefaultTextFileType(QStringLiteral("md"));
    QCOMPARE(PathController::defaultTextFileType(), QStringLiteral("md"));
    QCOMPARE(platform::UserDefaults::standard().stringForKey(TextFileExtensionsDefaultsKey),
             QStringLiteral("brindle,css,ft,html,md,txt,xml"));
    // A type that would put a new file into another folder is refused.
    PathController::setDefaultTextFileType(QStringLiteral("txt/../../x"));
    QCOMPARE(PathController::defaultTextFileType(), QStringLiteral("md"));
}

void LocalStoreTest::isPermanentPlaceholder_data() {
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("synced upper case") << ""
                                       << "/x/Notes.TXT" << false;
    QTest::newRow("not synced") << ""
                                << "/x/Notes.md" << true;
    QTest::newRow("no extension") << ""
                                  << "/x/Makefile" << true;
    QTest::newRow("the empty type") << "txt,,md"
                                    << "/x/Makefile" << false;
    QTest::newRow("a leading dot starts no extension") << ""
                                                       << "/x/.txt" << true;
    QTest::newRow("hidden file with an extension") << ""
                                                   << "/x/.notes.txt" << false;
    QTest::newRow("trailing dot") << ""
                                  << "/x/Notes." << true;
    QTest::newRow("added type") << "md"
                                << "/x/Notes.md" << false;
}

void LocalStoreTest::isPermanentPlaceholder() {
    QFETCH(QString, types);
    QFETCH(QString, path);
    QFETCH(bool, placeholder);
    StoreFixture store;
    if (!types.isEmpty()) {
        PathController::setTextFileTypes(types);
    }
    QCOMPARE(PathController::isPermanentPlaceholder(path), placeholder);
}

void LocalStoreTest::sortInPathOrder_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("numbers by value") << "file 9"
                                      << "file 10" << -1;
    QTest::newRow("case ignored") << "a"
                                  << "A" << 0;
    QTest::newRow("leading zeros") << "v007"
                                   << "v7" << 0;
    QTest::newRow("prefix first") << "Notes"
                                  << "Notes 2" << -1;
    QTest::newRow("letters") << "beta"
                             << "Alpha" << 1;
    QTest::newRow("long numbers") << "x 99999999999999999999"
                                  << "x 100000000000000000000" << -1;
}

void LocalStoreTest::sortInPathOrder() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(::sortInPathOrder(a, b), order);
    QCOMPARE(::sortInPathOrder(b, a), -order);
}

// Items ------------------------------------------------------------------------------------------

void LocalStoreTest::untitledItemsTakeTheNextFreeNumber() {
    StoreFixture store;
    const QString open = store.folder(QStringLiteral("Drafts"));
    store.controller->setOpenFolderPath(open);
    store.write(QStringLiteral("Drafts/Untitled.txt"), "keep");
    store.write(QStringLiteral("Drafts/untitled 1.TXT"), "keep");
    const QString pending = store.path(QStringLiteral("Drafts/Untitled.txt"));
    store.controller->enqueuePathChangedNotification(pending, ModifiedPathsKey);

    platform::Error error;
    const QString file = store.controller->createItemAtPath(QString(), false, &error);
    QCOMPARE(file, store.path(QStringLiteral("Drafts/Untitled 2.txt")));
    QVERIFY(!error);
    QCOMPARE(QFileInfo(file).size(), 0);
    // What was pending went out first, at once.
    QCOMPARE(store.notifications.size(), 1);
    QCOMPARE(store.notifications[0].value(ModifiedPathsKey).toStringList(), QStringList{pending});

    const QString folder = store.controller->createItemAtPath(QString(), true, &error);
    QCOMPARE(folder, store.path(QStringLiteral("Drafts/Untitled Folder")));
    QVERIFY(QFileInfo(folder).isDir());
    store.runTurn();
    QStringList created;
    for (const QVariantMap &info : std::as_const(store.notifications)) {
        created += info.value(CreatedPathsKey).toStringList();
    }
    QCOMPARE(created, (QStringList{file, folder}));
    QCOMPARE(contents(store.path(QStringLiteral("Drafts/Untitled.txt"))), QByteArray("keep"));
}

void LocalStoreTest::createNeverReplacesAnEntry_data() {
    QTest::addColumn<QString>("existing"); // written with text before the call
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("folder");
    QTest::newRow("same file") << "a.txt"
                               << "a.txt" << false;
    QTest::newRow("other case") << "notes.txt"
                                << "Notes.txt" << false;
    QTest::newRow("nfd twin") << QStringLiteral("Caf\u00e9.txt") << QStringLiteral("Cafe\u0301.txt")
                              << false;
    QTest::newRow("folder over file") << "Notes"
                                      << "Notes" << true;
    QTest::newRow("folder other case") << "notes"
                                       << "Notes" << true;
    QTest::newRow("the root") << "a.txt"
                              << "" << true;
    QTest::newRow("outside") << "a.txt"
                             << "../outside.txt" << false;
}

void LocalStoreTest::createNeverReplacesAnEntry() {
    QFETCH(QString, existing);
    QFETCH(QString, target);
    QFETCH(bool, folder);
    StoreFixture store;
    const QString existingPath = store.write(existing, "text");
    platform::Error error;
    QVERIFY(store.controller->createItemAtPath(store.path(target), folder, &error).isNull());
    QVERIFY(error);
    QCOMPARE(contents(existingPath), QByteArray("text"));
    QVERIFY(!QFileInfo::exists(store.sandbox.path() + QStringLiteral("/outside.txt")));
    store.runTurn();
    QVERIFY(store.notifications.isEmpty() || !store.notifications.last().contains(CreatedPathsKey));
}

void LocalStoreTest::removeUnchangedItems_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("removed");
    QTest::newRow("no record") << "none" << false;
    QTest::newRow("the stamp recorded") << "stamp" << true;
    QTest::newRow("another stamp, the content synced") << "hash" << true;
    QTest::newRow("time put back, other content") << "time-back" << false;
    QTest::newRow("record without hash or stamp") << "nohash" << false;
    QTest::newRow("record without date") << "nodate" << false;
    QTest::newRow("empty placeholder") << "placeholder" << true;
    QTest::newRow("written placeholder") << "placeholder-text" << false;
    QTest::newRow("folder without id") << "folder-noid" << false;
    QTest::newRow("folder with id, unchanged") << "folder-id" << true;
    QTest::newRow("gone") << "gone" << true;
}

void LocalStoreTest::removeUnchangedItems() {
    QFETCH(QString, setup);
    QFETCH(bool, removed);
    StoreFixture store;
    const qint64 syncedAt = 1700000000;
    const bool isFolder = setup.startsWith(QStringLiteral("folder"));
    const QString path = isFolder ? store.folder(QStringLiteral("Notes"))
                                  : store.write(QStringLiteral("a.txt"),
                                                setup == u"placeholder-text" ? "typed" : "");
    if (setup == u"gone") {
        QFile::remove(path);
    }
    if (setup != u"none" && setup != u"gone") {
        ShadowMetadata *record = store.controller->shadowMetadataForLocalPath(path, true);
        record->setLastSyncName(QFileInfo(path).fileName());
        if (setup == u"stamp" || setup == u"hash" || setup == u"time-back" || setup == u"nohash") {
            // The file as the sync left it: dated with the server's time.
            record->setLastSyncDate(QDateTime::fromSecsSinceEpoch(syncedAt, Qt::UTC));
            setModified(path, syncedAt);
            if (setup == u"stamp") {
                record->setLastSyncHash(QStringLiteral("not read"));
                record->setLocalStamp(SyncFiles::fileStamp(path));
            } else if (setup == u"hash") {
                record->setLastSyncHash(dropbox::ContentHash::ofData(contents(path)));
            } else if (setup == u"time-back") {
                record->setLastSyncHash(dropbox::ContentHash::ofData("as synced"));
            }
        } else if (setup.startsWith(QStringLiteral("placeholder"))) {
            record->setPathState(PathStateTemporaryPlaceholder);
        } else if (setup == u"folder-id") {
            record->setLastSyncIsDirectory(true);
            record->setLastSyncID(QStringLiteral("id:notes"));
            const QString inner = store.write(QStringLiteral("Notes/b.txt"), "b");
            ShadowMetadata *innerRecord = store.controller->shadowMetadataForLocalPath(inner, true);
            innerRecord->setLastSyncName(QStringLiteral("b.txt"));
            innerRecord->setLastSyncDate(QDateTime::fromSecsSinceEpoch(syncedAt, Qt::UTC));
            innerRecord->setLastSyncHash(dropbox::ContentHash::ofData("b"));
            setModified(inner, syncedAt);
        } else if (setup == u"folder-noid") {
            record->setLastSyncIsDirectory(true);
        }
    }

    bool removedAll = !removed;
    platform::Error error;
    QVERIFY(store.controller->removeUnchangedItemsAtPath(path, &error, &removedAll));
    QCOMPARE(removedAll, removed);
    QCOMPARE(QFileInfo::exists(path), !removed);
    store.runTurn();
    const bool reported =
        !store.notifications.isEmpty() &&
        store.notifications.last().value(RemovedPathsKey).toStringList().contains(path);
    QCOMPARE(reported, removed && setup != u"gone");
    QVERIFY(store.syncRequests.isEmpty());
}

void LocalStoreTest::removeUnchangedKeepsNewFilesOfASyncedFolder() {
    StoreFixture store;
    const qint64 syncedAt = 1700000000;
    const QString folder = store.folder(QStringLiteral("Notes"));
    ShadowMetadata *record = store.controller->shadowMetadataForLocalPath(folder, true);
    record->setLastSyncIsDirectory(true);
    record->setLastSyncID(QStringLiteral("id:1"));
    const QString old = store.write(QStringLiteral("Notes/old.txt"), "old");
    ShadowMetadata *oldRecord = store.controller->shadowMetadataForLocalPath(old, true);
    oldRecord->setLastSyncName(QStringLiteral("old.txt"));
    oldRecord->setLastSyncDate(QDateTime::fromSecsSinceEpoch(syncedAt, Qt::UTC));
    oldRecord->setLastSyncHash(dropbox::ContentHash::ofData("old"));
    setModified(old, syncedAt);
    const QString fresh = store.write(QStringLiteral("Notes/new.txt"), "new");
    const QString hidden = store.write(QStringLiteral("Notes/.hidden"), "h");

    bool removedAll = true;
    QVERIFY(store.controller->removeUnchangedItemsAtPath(folder, nullptr, &removedAll));
    QVERIFY(!removedAll);
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(contents(fresh), QByteArray("new"));
    QCOMPARE(contents(hidden), QByteArray("h"));
}

void LocalStoreTest::moveRefusals_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("record"); // what the source's record says
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description"); // a part of the expected text
    QTest::newRow("rename root") << ""
                                 << "Other"
                                 << "" << 1 << "The Documents folder can't be renamed";
    QTest::newRow("onto root") << "a.txt"
                               << ""
                               << "" << 1 << "The Documents folder can't be renamed";
    QTest::newRow("rename root written with a dot")
        << "."
        << "Other"
        << "" << 1 << "The Documents folder can't be renamed";
    QTest::newRow("onto root through a subfolder")
        << "a.txt"
        << "Notes/.."
        << "" << 1 << "The Documents folder can't be renamed";
    QTest::newRow("synced folder") << "Notes"
                                   << "Renamed"
                                   << "folder-id" << 1 << "Synced folders cannot be renamed";
    QTest::newRow("synced folder, case only")
        << "Notes"
        << "NOTES"
        << "folder-id" << 1 << "Synced folders cannot be renamed";
    QTest::newRow("onto another file") << "a.txt"
                                       << "b.txt"
                                       << "" << EEXIST << "already taken";
    QTest::newRow("case only onto a twin") << "a.txt"
                                           << "A.txt"
                                           << "twin" << EEXIST << "already taken";
    QTest::newRow("out of the root") << "a.txt"
                                     << "../a.txt"
                                     << "" << EINVAL << "not inside the Documents folder";
}

void LocalStoreTest::moveRefusals() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, record);
    QFETCH(int, code);
    QFETCH(QString, description);
    StoreFixture store;
    store.write(QStringLiteral("a.txt"), "a");
    store.write(QStringLiteral("b.txt"), "b");
    store.folder(QStringLiteral("Notes"));
    if (record == u"folder-id") {
        ShadowMetadata *folder =
            store.controller->shadowMetadataForLocalPath(store.path(from), true);
        folder->setLastSyncIsDirectory(true);
        folder->setLastSyncID(QStringLiteral("id:notes"));
    } else if (record == u"twin") {
        store.write(QStringLiteral("A.txt"), "A");
    }

    platform::Error error;
    QVERIFY(!store.controller->moveItemAtPath(store.path(from), store.path(to), &error));
    QCOMPARE(error.code(), code);
    if (code == 1) {
        QCOMPARE(error.domain(), QString());
    }
    QVERIFY2(error.description().contains(description), qPrintable(error.description()));
    QVERIFY(QFileInfo::exists(store.path(from)));
    QCOMPARE(contents(store.path(QStringLiteral("b.txt"))), QByteArray("b"));
    if (record == u"twin") {
        QCOMPARE(contents(store.path(QStringLiteral("A.txt"))), QByteArray("A"));
    }
    store.runTurn();
    QVERIFY(store.notifications.isEmpty());
    QVERIFY(store.syncRequests.isEmpty());
}

void LocalStoreTest::caseOnlyRenameMovesAndReportsOnce() {
    StoreFixture store;
    const QString from = store.write(QStringLiteral("Drafts/a.txt"), "a");
    const QString to = store.path(QStringLiteral("Drafts/A.txt"));
    store.controller->setOpenFilePath(from);

    QVERIFY(store.controller->moveItemAtPath(from, to));
    QCOMPARE(contents(to), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(from));
    QCOMPARE(store.syncRequests, QStringList{store.path(QStringLiteral("Drafts"))});
    QCOMPARE(store.controller->openFilePath(), to);
    store.runTurn();
    QCOMPARE(store.notifications.size(), 1);
    const QVariantList moves = store.notifications[0].value(MovedPathsKey).toList();
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].toMap().value(FromPathKey).toString(), from);
    QCOMPARE(moves[0].toMap().value(ToPathKey).toString(), to);

    // Without automatic sync nothing is asked for.
    platform::UserDefaults::standard().setBool(SyncAutomaticallyDefaultsKey, false);
    store.syncRequests.clear();
    QVERIFY(store.controller->moveItemAtPath(to, store.path(QStringLiteral("b.txt"))));
    QVERIFY(store.syncRequests.isEmpty());
}

void LocalStoreTest::removeReportsAndAsksForTheParent() {
    StoreFixture store;
    const QString folder = store.folder(QStringLiteral("Notes/Inner"));
    store.write(QStringLiteral("Notes/Inner/a.txt"), "a");
    QVERIFY(store.controller->removeItemAtPath(folder));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(store.syncRequests, QStringList{store.path(QStringLiteral("Notes"))});

    platform::Error error;
    QVERIFY(!store.controller->removeItemAtPath(folder, &error));
    QVERIFY(error);
    QVERIFY(!store.controller->removeItemAtPath(store.controller->localRoot(), &error));
    QVERIFY(QFileInfo(store.controller->localRoot()).isDir());
    store.runTurn();
    QCOMPARE(store.notifications.size(), 1);
    QCOMPARE(store.notifications[0].value(RemovedPathsKey).toStringList(), QStringList{folder});
}

void LocalStoreTest::changesOfOneTurnMakeOneNotification() {
    StoreFixture store;
    const QString a = store.path(QStringLiteral("a.txt"));
    const QString b = store.path(QStringLiteral("b.txt"));
    store.controller->enqueuePathChangedNotification(a, CreatedPathsKey);
    store.controller->enqueuePathChangedNotification(a, ModifiedPathsKey);
    store.controller->enqueuePathChangedNotification(a, ModifiedPathsKey);
    store.controller->enqueuePathChangedNotification(QVariantMap{{FromPathKey, a}, {ToPathKey, b}},
                                                     MovedPathsKey);
    store.controller->enqueuePathChangedNotification(QVariantMap{{FromPathKey, a}, {ToPathKey, b}},
                                                     MovedPathsKey);
    QVERIFY(store.notifications.isEmpty()); // nothing goes out within the turn
    store.runTurn();
    QCOMPARE(store.notifications.size(), 1);
    const QVariantMap info = store.notifications[0];
    QCOMPARE(info.keys(), (QStringList{CreatedPathsKey, ModifiedPathsKey, MovedPathsKey}));
    QCOMPARE(info.value(ModifiedPathsKey).toStringList(), QStringList{a});
    QCOMPARE(info.value(MovedPathsKey).toList().size(), 1);

    // The next turn starts afresh.
    store.controller->setPathActivity(PathActivityFetching, b);
    store.runTurn();
    QCOMPARE(store.notifications.size(), 2);
    QCOMPARE(store.notifications[1].keys(), QStringList{ActivityChangedPathsKey});
    QCOMPARE(store.controller->pathActivityForPath(b), PathActivityFetching);
    QCOMPARE(store.controller->pathActivityForPath(QStringLiteral("/elsewhere")), PathActivityIdle);
}

void LocalStoreTest::aMoveNotToldYetIsFoundByWhoeverHoldsThePath_data() {
    QTest::addColumn<QStringList>("moves"); // "from>to", in the order they are made
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("now"); // null: not moved
    const QStringList none;
    QTest::newRow("the document renamed")
        << QStringList{"Notes/Plan.txt>Notes/May.txt"} << "Notes/Plan.txt"
        << "Notes/May.txt";
    QTest::newRow("its folder renamed") << QStringList{"Notes>Journal"} << "Notes/Plan.txt"
                                        << "Journal/Plan.txt";
    QTest::newRow("renamed, then its new folder renamed")
        << QStringList{"Notes/Plan.txt>Archive/Plan.txt", "Archive>Old"} << "Notes/Plan.txt"
        << "Old/Plan.txt";
    QTest::newRow("renamed twice")
        << QStringList{"Plan.txt>May.txt", "May.txt>June.txt"} << "Plan.txt"
        << "June.txt";
    QTest::newRow("a folder of a like name")
        << QStringList{"Note>Journal"} << "Notes/Plan.txt" << QString();
    QTest::newRow("another document")
        << QStringList{"Other.txt>Else.txt"} << "Plan.txt" << QString();
}

// Until the report of a move goes out (on the next turn), whoever holds the path of the item, or of
// an item below it, finds it where it went; once told, the store answers nothing more.
void LocalStoreTest::aMoveNotToldYetIsFoundByWhoeverHoldsThePath() {
    QFETCH(QStringList, moves);
    QFETCH(QString, held);
    QFETCH(QString, now);
    StoreFixture store;
    for (const QString &move : std::as_const(moves)) {
        store.controller->enqueuePathChangedNotification(
            QVariantMap{{FromPathKey, store.path(move.section(u'>', 0, 0))},
                        {ToPathKey, store.path(move.section(u'>', 1))}},
            MovedPathsKey);
    }
    QCOMPARE(store.controller->movedPathOf(store.path(held)),
             now.isNull() ? QString() : store.path(now));
    store.runTurn();
    QCOMPARE(store.controller->movedPathOf(store.path(held)), QString());
}

// Remembered paths -------------------------------------------------------------------------------

void LocalStoreTest::rememberedPaths_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<bool>("folderFirst"); // which of the two is set last
    QTest::addColumn<bool>("folderKept");
    QTest::addColumn<bool>("fileKept");
    QTest::newRow("pad, full, file last") << "pad" << true << true << true << true;
    QTest::newRow("pad, full, folder last") << "pad" << true << false << true << true;
    QTest::newRow("pad, split, folder last") << "pad" << false << false << true << false;
    QTest::newRow("phone, file last") << "phone" << true << true << false << true;
    QTest::newRow("phone, folder last") << "phone" << true << false << true << false;
}

void LocalStoreTest::rememberedPaths() {
    QFETCH(QString, device);
    QFETCH(bool, fills);
    QFETCH(bool, folderFirst);
    QFETCH(bool, folderKept);
    QFETCH(bool, fileKept);
    qputenv("KELVORA_DEVICE", device.toUtf8());
    StoreFixture store;
    // The window that remembers its folder shows a document of Documents.
    const RememberingWindow window{fills, true};
    const QString folder = store.folder(QStringLiteral("Notes"));
    const QString file = store.write(QStringLiteral("Notes/a.txt"));
    if (folderFirst) {
        store.controller->setOpenFolderPath(folder, window);
        store.controller->setOpenFilePath(file);
    } else {
        store.controller->setOpenFilePath(file);
        store.controller->setOpenFolderPath(folder, window);
    }
    qunsetenv("KELVORA_DEVICE");
    QCOMPARE(store.controller->openFolderPath(), folderKept ? folder : QString());
    QCOMPARE(store.controller->openFilePath(), fileKept ? file : QString());
    if (folderKept) {
        QCOMPARE(platform::UserDefaults::standard().stringForKey(OpenDirectoryPathKey),
                 QStringLiteral("/Notes"));
    }
}

void LocalStoreTest::rememberedPathsNeverLeaveTheRoot() {
    StoreFixture store;
    store.controller->setOpenFolderPath(store.controller->localRoot());
    QCOMPARE(platform::UserDefaults::standard().stringForKey(OpenDirectoryPathKey), QString(""));
    QCOMPARE(store.controller->openFolderPath(), store.controller->localRoot());

    store.controller->setOpenFolderPath(QStringLiteral("/tmp"));
    QCOMPARE(store.controller->openFolderPath(), store.controller->localRoot());

    platform::UserDefaults::standard().setString(OpenFilePathKey,
                                                 QStringLiteral("/../../etc/passwd"));
    QVERIFY(store.controller->openFilePath().isNull());
    store.controller->setOpenFolderPath(QString());
    QVERIFY(store.controller->openFolderPath().isNull());
}

// Two names on disk, one key ---------------------------------------------------------------------

void LocalStoreTest::twinNamesKeepTheirOwnState() {
    StoreFixture store;
    const qint64 syncedAt = 1700000000;
    const QString synced = store.write(QStringLiteral("Notes.txt"), "synced");
    const QString twin = store.write(QStringLiteral("notes.txt"), "mine");
    setModified(synced, syncedAt);
    setModified(twin, syncedAt);
    ShadowMetadata *record = store.controller->shadowMetadataForLocalPath(synced, true);
    record->setLastSyncName(QStringLiteral("Notes.txt"));
    record->setLastSyncDate(QDateTime::fromSecsSinceEpoch(syncedAt, Qt::UTC));
    record->setLastSyncHash(dropbox::ContentHash::ofData("synced"));
    record->setPathState(PathStateSynced);

    QCOMPARE(store.controller->stateForPath(synced), PathStateSynced);
    QCOMPARE(store.controller->stateForPath(twin), PathStateLocal);
    bool removedAll = true;
    store.controller->removeUnchangedItemsAtPath(twin, nullptr, &removedAll);
    QVERIFY(!removedAll);
    QCOMPARE(contents(twin), QByteArray("mine"));
    store.controller->removeUnchangedItemsAtPath(synced, nullptr, &removedAll);
    QVERIFY(removedAll);
    // With the synced entry gone, the twin is still not taken for it.
    store.controller->removeUnchangedItemsAtPath(twin, nullptr, &removedAll);
    QVERIFY(!removedAll);
    QCOMPARE(contents(twin), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(LocalStoreTest)
#include "tst_localstore.moc"
