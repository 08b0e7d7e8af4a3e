// The folder list in the running application: browsing, search, sort, rename and delete through
// the interface, checked on disk; the title's rename rules; row colours; screenshots.

#include "ScreenPixels.h"
#include "TestSandbox.h"
#include "app/StorePathServices.h"
#include "folders/FolderServices.h"
#include "folders/FolderView.h"
#include "folders/FolderViewController.h"
#include "folders/PathView.h"
#include "folders/PathViewController.h"
#include "folders/SearchView.h"
#include "folders/SyncSpinnerView.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/views/MenuView.h"
#include "shell/views/Titlebar.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

QStringList rowNames(FolderView *table) {
    QStringList names;
    for (int row = 0; row < table->numberOfRows(); ++row)
        names << table->row(row).name;
    return names;
}

QStringList diskNames(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The application's wiring of the store and the folder list (the editor is left out: file rows
// open the shell's plain item).
void installWiring() {
    shell::ShellServices &services = shell::ShellServices::shared();
    services.makePathController = []() -> std::unique_ptr<shell::PathServices> {
        std::unique_ptr<PathController> controller = PathController::create();
        if (!controller)
            return nullptr;
        return std::make_unique<StorePathServices>(std::move(controller));
    };
    services.makeFolderViewController = [](const QString &path) -> shell::ItemViewController * {
        return new FolderViewController(path);
    };
    services.makePathViewController = []() -> shell::TitleFieldController * {
        return new PathViewController;
    };
    FolderServices::shared().pathController = []() -> PathController * {
        shell::ApplicationController *application = shell::ApplicationController::shared();
        auto *store = application ? dynamic_cast<StorePathServices *>(application->pathController())
                                  : nullptr;
        return store ? store->pathController() : nullptr;
    };
}

void dismissAlerts() {
    for (platform::Alert *alert : platform::Alert::visibleAlerts())
        alert->pressButton(QStringLiteral("OK"));
}

} // namespace

class FolderScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void browseSearchSortRenameDelete();
    void stateAndActivityChangesReloadShownRowsOnly();
    void pathFromTitle_data();
    void pathFromTitle();
    void isValidPath_data();
    void isValidPath();
    void failedRenameIsShownAndTitleRestored();
    void titleBarGivesTheTitleFieldTheKeyboardForRenaming();
    void renameRoute_data();
    void renameRoute();
    void noTitleRenamesTheDocumentsFolderOrAFolderOutsideIt_data();
    void noTitleRenamesTheDocumentsFolderOrAFolderOutsideIt();
    void rowColourAndAccessory_data();
    void rowColourAndAccessory();
    void screenshots();

private:
    void checkRowsShown(const QImage &shot, const QWidget *surface, const FolderView *rows);
    FolderViewController *openFolder(const QString &relative);
    PathController *store() const { return FolderServices::currentPathController(); }
    // The sync engine's word on the windows' spinner flags, as its upload says it.
    void setSpinnerFlag(bool bring) const {
        SyncController::of(store())->announceSyncSpinnerView(bring);
    }
    shell::ApplicationViewController *root() const {
        return m_delegate->applicationViewController();
    }
    QString documents() const { return store()->localRoot(); }
    QString makeFolder(const QString &relative);

    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<shell::ApplicationController> m_delegate;
    int m_folderSerial = 0;
};

void FolderScreenTest::initTestCase() {
    m_sandbox = std::make_unique<TestSandbox>();
    installWiring();
    m_application = std::make_unique<platform::Application>();
    m_delegate = std::make_unique<shell::ApplicationController>();
    m_application->setDelegate(m_delegate.get());
    QVERIFY(m_application->launch());
    QVERIFY(store());
    QVERIFY(root());
    // Show the panes rather than the document browser screen.
    QVERIFY(m_delegate->window());
    if (m_delegate->window()->rootViewController() != root())
        m_delegate->window()->setRootViewController(root());
    m_delegate->window()->resize(1024, 700);
    m_delegate->setDocumentKind(shell::WindowHost::DocumentKind::Local);
}

void FolderScreenTest::cleanupTestCase() {
    m_application->terminate();
    m_delegate.reset();
    m_application.reset();
    m_sandbox.reset();
}

void FolderScreenTest::init() {
    dismissAlerts();
    defaults().setInteger(shell::SortByDefaultsKey, 0);
    defaults().setInteger(shell::SortFoldersDefaultsKey, 0);
    defaults().setBool(shell::ShowFileExtensionsDefaultsKey, false);
}

QString FolderScreenTest::makeFolder(const QString &relative) {
    const QString folder = documents() + "/" + relative + QString::number(++m_folderSerial);
    QDir().mkpath(folder);
    return folder;
}

FolderViewController *FolderScreenTest::openFolder(const QString &folder) {
    if (!root()->openItem(folder, false))
        return nullptr;
    auto *list =
        qobject_cast<FolderViewController *>(root()->primaryBrowser()->currentItemViewController());
    if (!list || list->path() != folder)
        return nullptr;
    return list;
}

void FolderScreenTest::browseSearchSortRenameDelete() {
    // Deleted items go to the trash: the test's own.
    const OwnTrash trash(*m_sandbox);
    const QString folder = makeFolder("Work");
    const QString nfdName = QStringLiteral("Cafe\u0301.txt");
    for (const QString &name : {QStringLiteral("b.txt"), QStringLiteral("a.txt"), nfdName}) {
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain words");
    }
    {
        QFile notes(folder + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("the MEETING is on Monday");
    }
    QDir().mkpath(folder + "/Z");

    FolderViewController *list = openFolder(folder);
    QVERIFY(list);
    FolderView *table = list->folderView();
    const QStringList sorted{"Z", "a", "b", QStringLiteral("Caf\u00e9"), "notes"};
    QTRY_COMPARE(rowNames(table), sorted);
    QCOMPARE(table->row(0).accessory, FolderRow::Accessory::Chevron);

    // Search by content, typed into the field: one listing after the pause.
    SearchView *field = list->searchController()->searchViewField();
    list->searchController()->beginSearch();
    QTest::keyClicks(field, "meeting");
    QTRY_COMPARE(rowNames(table), QStringList{"notes"});
    QTest::keyClick(field, Qt::Key_Return);
    list->searchController()->updateSearchText(QString());
    list->searchController()->notifiySearchFieldChangedAfterDelay(0);
    QTRY_COMPARE(rowNames(table), sorted);

    // Sort settings re-list at once.
    defaults().setInteger(shell::SortByDefaultsKey, 1);
    QTRY_COMPARE(rowNames(table),
                 (QStringList{"Z", "notes", QStringLiteral("Caf\u00e9"), "b", "a"}));
    defaults().setInteger(shell::SortFoldersDefaultsKey, 1);
    QTRY_COMPARE(rowNames(table),
                 (QStringList{"notes", QStringLiteral("Caf\u00e9"), "b", "a", "Z"}));
    defaults().setInteger(shell::SortByDefaultsKey, 0);
    defaults().setInteger(shell::SortFoldersDefaultsKey, 0);
    QTRY_COMPARE(rowNames(table), sorted);

    // Delete the decomposed file through its row's context menu: the raw name goes.
    const int cafeRow = rowNames(table).indexOf(QStringLiteral("Caf\u00e9"));
    table->selectRow(cafeRow, false);
    QTest::keyClick(table, Qt::Key_Delete);
    QTRY_VERIFY(list->rowMenuShown());
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    QCOMPARE(menu->items().size(), 1);
    QCOMPARE(menu->items().first().text, QStringLiteral("Delete"));
    menu->chooseRow(0);
    QTRY_VERIFY(!QFile::exists(folder + "/" + nfdName));
    QTRY_COMPARE(rowNames(table), (QStringList{"Z", "a", "b", "notes"}));

    // Delete a folder row with what it holds.
    QFile inside(folder + "/Z/keep.txt");
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    list->deleteRow(0);
    QTRY_VERIFY(!QFileInfo::exists(folder + "/Z"));
    QTRY_COMPARE(rowNames(table), (QStringList{"a", "b", "notes"}));

    // Rename the folder through its title: typed, then Return.
    list->rename();
    PathView *title = static_cast<PathViewController *>(list->pathViewController())->pathView();
    title->selectAll();
    title->setFocus();
    QTest::keyClicks(title, "Projects");
    QTest::keyClick(title, Qt::Key_Return);
    if (title->isEditing()) // no focus change under the offscreen platform
        title->clearFocus();
    const QString renamed = documents() + "/Projects";
    QTRY_VERIFY(QFileInfo(renamed).isDir());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(diskNames(renamed), (QStringList{"a.txt", "b.txt", "notes.txt"}));
    QTRY_COMPARE(list->path(), renamed);
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());

    // A tap on a folder row opens that folder in the pane.
    QDir().mkpath(renamed + "/Inner");
    list->syncViewWithDisk(false);
    QTRY_COMPARE(rowNames(table).value(0), QStringLiteral("Inner"));
    table->tapRow(0);
    auto *inner =
        qobject_cast<FolderViewController *>(root()->primaryBrowser()->currentItemViewController());
    QVERIFY(inner);
    QCOMPARE(inner->path(), renamed + "/Inner");
    QDir(renamed).removeRecursively();
}

void FolderScreenTest::stateAndActivityChangesReloadShownRowsOnly() {
    const QString folder = makeFolder("Activity");
    QFile(folder + "/one.txt").open(QIODevice::WriteOnly);
    FolderViewController *list = openFolder(folder);
    QVERIFY(list);
    FolderView *table = list->folderView();
    QTRY_COMPARE(rowNames(table), QStringList{"one"});
    setSpinnerFlag(true);

    // A path of another folder, and one not listed here, reload no row. The record of one.txt
    // goes into error behind the list's back, which a reload of its row would show.
    const QColor shown = table->row(0).color;
    store()->shadowMetadataForLocalPath(folder + "/one.txt", true)->setPathState(PathStateError);
    bool reported = false;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, PathsChangedNotification,
        [&reported](const platform::Notification &) { reported = true; });
    store()->setPathActivity(PathActivityFetching, documents() + "/elsewhere.txt");
    store()->setPathActivity(PathActivityFetching, folder + "/missing.txt");
    QTRY_VERIFY(reported);
    QCOMPARE(table->row(0).accessory, FolderRow::Accessory::None);
    QCOMPARE(table->row(0).color, shown);

    store()->setPathActivity(PathActivitySending, folder + "/one.txt");
    QTRY_COMPARE(table->row(0).accessory, FolderRow::Accessory::Spinner);
    QCOMPARE(table->row(0).color, root()->highlightColor());
    QVERIFY(table->spinnerForRow(0));
    QVERIFY(table->spinnerForRow(0)->isAnimating());
    // The spinner flag turning takes the spinner off the shown row and brings it back.
    setSpinnerFlag(false);
    QTRY_COMPARE(table->row(0).accessory, FolderRow::Accessory::None);
    QVERIFY(!table->spinnerForRow(0));
    setSpinnerFlag(true);
    QTRY_COMPARE(table->row(0).accessory, FolderRow::Accessory::Spinner);
    store()->setPathActivity(PathActivityIdle, folder + "/one.txt");
    QTRY_COMPARE(table->row(0).accessory, FolderRow::Accessory::None);
    QVERIFY(!table->spinnerForRow(0));

    // The root controller's reloadData reaches the shown folder view at once: an activity whose
    // change report is still to come shows as soon as the rows are reloaded.
    store()->setPathActivity(PathActivityFetching, folder + "/one.txt");
    QCOMPARE(table->row(0).accessory, FolderRow::Accessory::None);
    root()->reloadData();
    QCOMPARE(table->row(0).accessory, FolderRow::Accessory::Spinner);
    store()->setPathActivity(PathActivityIdle, folder + "/one.txt");
    QTRY_COMPARE(table->row(0).accessory, FolderRow::Accessory::None);
    setSpinnerFlag(true);
}

void FolderScreenTest::pathFromTitle_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("showExtensions");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("blank keeps the old extension") << "Essay.txt" << false << false << "   "
                                                   << "Untitled.txt";
    QTest::newRow("blank gets the default extension") << "Essay.md" << false << true << "\n"
                                                      << "Untitled.txt";
    QTest::newRow("leading dot") << "Essay.txt" << false << true << ".notes"
                                 << "Untitled..notes";
    QTest::newRow("slashes and tildes") << "Essay.txt" << false << true << "a/b;c~d\\e.txt"
                                        << "a:b-c-d:e.txt";
    QTest::newRow("hidden extension kept") << "Essay.txt" << false << false << "Notes"
                                           << "Notes.txt";
    QTest::newRow("other extension appended") << "Essay.txt" << false << false << "Notes.md"
                                              << "Notes.md.txt";
    QTest::newRow("shown extension added") << "README" << false << true << "README"
                                           << "README.txt";
    QTest::newRow("trimmed") << "Essay.txt" << false << true << "  Plan.txt \n"
                             << "Plan.txt";
    QTest::newRow("folder keeps its hidden extension") << "a.b" << true << false << "c"
                                                       << "c.b";
    QTest::newRow("folder with shown extensions") << "Docs" << true << true << "Drafts"
                                                  << "Drafts";
}

void FolderScreenTest::pathFromTitle() {
    QFETCH(QString, stored);
    QFETCH(bool, isDirectory);
    QFETCH(bool, showExtensions);
    QFETCH(QString, title);
    QFETCH(QString, name);
    defaults().setBool(shell::ShowFileExtensionsDefaultsKey, showExtensions);
    PathViewController controller;
    controller.setPath(documents() + "/" + stored, isDirectory);
    QCOMPARE(controller.pathFromTitle(title), documents() + "/" + name);
}

void FolderScreenTest::isValidPath_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("valid");
    QTest::newRow("free name") << QStringList{"notes.txt"} << "notes.txt"
                               << "plan.txt" << true;
    QTest::newRow("case of its own name") << QStringList{"notes.txt"} << "notes.txt"
                                          << "Notes.txt" << true;
    QTest::newRow("taken") << QStringList{"notes.txt", "plan.txt"} << "notes.txt"
                           << "plan.txt" << false;
    QTest::newRow("taken in another case") << QStringList{"notes.txt", "Plan.txt"} << "notes.txt"
                                           << "plan.txt" << false;
    QTest::newRow("case twin on disk is not replaced")
        << QStringList{"notes.txt", "Notes.txt"} << "notes.txt"
        << "Notes.txt" << false;
    QTest::newRow("composition of a taken name")
        << QStringList{"notes.txt", QStringLiteral("Caf\u00e9.txt")} << "notes.txt"
        << QStringLiteral("Cafe\u0301.txt") << false;
    QTest::newRow("dot dot") << QStringList{"notes.txt"} << "notes.txt"
                             << ".." << false;
}

void FolderScreenTest::isValidPath() {
    QFETCH(QStringList, existing);
    QFETCH(QString, stored);
    QFETCH(QString, candidate);
    QFETCH(bool, valid);
    const QString folder = makeFolder("Valid");
    for (const QString &name : existing)
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    PathViewController controller;
    controller.setPath(folder + "/" + stored, false);
    QCOMPARE(controller.isValidPath(folder + "/" + candidate), valid);
}

void FolderScreenTest::failedRenameIsShownAndTitleRestored() {
    const QString folder = makeFolder("Clash");
    for (const QString &name : {QStringLiteral("notes.txt"), QStringLiteral("Plan.txt")})
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    defaults().setBool(shell::ShowFileExtensionsDefaultsKey, true);
    PathViewController controller;
    controller.setPath(folder + "/notes.txt", false);
    controller.view();

    // A taken name: the alert names it, nothing moves, the title is the real name again.
    controller.pathView()->setText("plan");
    controller.textFieldDidEndEditing();
    QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().first()->message().contains(QStringLiteral("“plan”")));
    dismissAlerts();
    QCOMPARE(controller.pathView()->text(), QStringLiteral("notes.txt"));
    QCOMPARE(diskNames(folder), (QStringList{"Plan.txt", "notes.txt"}));

    // The store refuses (a folder that exists on the server): its error is shown, the title
    // returns to the real name.
    const QString synced = documents() + "/SyncedFolder";
    QDir().mkpath(synced);
    ShadowMetadata *record = store()->shadowMetadataForLocalPath(synced, true);
    record->setLastSyncName("SyncedFolder");
    record->setLastSyncIsDirectory(true);
    record->setLastSyncID("id:folder");
    PathViewController documentsTitle;
    documentsTitle.setPath(synced, true);
    documentsTitle.view();
    documentsTitle.pathView()->setText("Renamed");
    documentsTitle.textFieldDidEndEditing();
    QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
    QCOMPARE(platform::Alert::visibleAlerts().first()->message(),
             PathController::syncedFoldersCannotBeRenamedError().description());
    dismissAlerts();
    QCOMPARE(documentsTitle.pathView()->text(), QStringLiteral("SyncedFolder"));
    QVERIFY(QFileInfo(synced).isDir());
    QVERIFY(!QFileInfo::exists(documents() + "/Renamed"));

    // A case-only rename of the item itself goes through.
    controller.pathView()->setText("Notes.txt");
    controller.textFieldDidEndEditing();
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    QCOMPARE(diskNames(folder), (QStringList{"Notes.txt", "Plan.txt"}));

    // The title follows the file-extension setting at once.
    PathViewController other;
    other.setPath(folder + "/Plan.txt", false);
    QCOMPARE(other.title(), QStringLiteral("Plan.txt"));
    defaults().setBool(shell::ShowFileExtensionsDefaultsKey, false);
    QCOMPARE(other.title(), QStringLiteral("Plan"));
}

// A new item opens with its title being renamed: the title bar hands the keyboard to the title
// view, and the field inside it takes it with its whole text selected.
void FolderScreenTest::titleBarGivesTheTitleFieldTheKeyboardForRenaming() {
    const QString folder = makeFolder("Fresh");
    QWidget window;
    window.resize(600, 200);
    auto *bar = new shell::Titlebar(&window);
    bar->setGeometry(0, 0, 600, 80);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    PathViewController title;
    title.setPath(folder, true);
    bar->setPathViewWrapper(title.view(), true);
    PathView *field = title.pathView();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->text(), QFileInfo(folder).fileName());
    QCOMPARE(field->selectedText(), field->text());
    bar->setPathViewWrapper(nullptr, false);
}

void FolderScreenTest::renameRoute_data() {
    QTest::addColumn<bool>("outside"); // the kind of document the window shows
    QTest::addColumn<bool>("besideDocuments");
    QTest::addColumn<bool>("reportedMove");
    // Inside the Documents folder the store renames (and reports the move) whatever the kind;
    // a folder whose name merely begins with the Documents folder's name is outside it.
    QTest::newRow("local marker") << false << false << true;
    QTest::newRow("outside marker, local item") << true << false << true;
    QTest::newRow("text prefix of the Documents folder") << false << true << false;
}

void FolderScreenTest::renameRoute() {
    QFETCH(bool, outside);
    QFETCH(bool, besideDocuments);
    QFETCH(bool, reportedMove);
    const QString folder = besideDocuments ? documents() + "X" + QString::number(++m_folderSerial)
                                           : makeFolder("Route");
    QDir().mkpath(folder);
    QFile(folder + "/draft.txt").open(QIODevice::WriteOnly);
    defaults().setBool(shell::ShowFileExtensionsDefaultsKey, true);
    m_delegate->setDocumentKind(outside ? shell::WindowHost::DocumentKind::Outside
                                        : shell::WindowHost::DocumentKind::Local);
    bool moved = false;
    bool markerSeen = false;
    const QString marker = folder + "/marker.txt";
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, PathsChangedNotification, [&](const platform::Notification &n) {
            moved = moved || n.userInfo.contains(MovedPathsKey);
            markerSeen =
                markerSeen || n.userInfo.value(ModifiedPathsKey).toStringList().contains(marker);
        });
    PathViewController controller;
    controller.setPath(folder + "/draft.txt", false);
    controller.view();
    controller.pathView()->setText("final.txt");
    controller.textFieldDidEndEditing();
    m_delegate->setDocumentKind(shell::WindowHost::DocumentKind::Local);
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    QCOMPARE(diskNames(folder), QStringList{"final.txt"});
    // Changes are told in the order they were made: once a change made after the rename is told,
    // a move the rename reported has been told too.
    store()->enqueuePathChangedNotification(marker, ModifiedPathsKey);
    QTRY_VERIFY(markerSeen);
    QCOMPARE(moved, reportedMove);
    if (besideDocuments)
        QDir(folder).removeRecursively();
}

void FolderScreenTest::noTitleRenamesTheDocumentsFolderOrAFolderOutsideIt_data() {
    QTest::addColumn<bool>("documentsFolder"); // else a folder beside it
    QTest::addColumn<bool>("outside");         // the kind of document the window shows
    QTest::newRow("the Documents folder") << true << false;
    QTest::newRow("the Documents folder, an outside document shown") << true << true;
    QTest::newRow("a folder beside the Documents folder") << false << false;
}

// However the title's text came to differ (typing is refused in the Documents folder's title), the
// end of its editing renames neither the Documents folder nor a folder outside it.
void FolderScreenTest::noTitleRenamesTheDocumentsFolderOrAFolderOutsideIt() {
    QFETCH(bool, documentsFolder);
    QFETCH(bool, outside);
    const QString folder =
        documentsFolder ? documents() : documents() + "Beside" + QString::number(++m_folderSerial);
    QDir().mkpath(folder);
    const QString parent = QFileInfo(folder).path();
    const QStringList before = diskNames(parent);
    m_delegate->setDocumentKind(outside ? shell::WindowHost::DocumentKind::Outside
                                        : shell::WindowHost::DocumentKind::Local);
    PathViewController controller;
    controller.setPath(folder, true);
    controller.view();
    controller.pathView()->setText("q");
    controller.textFieldDidEndEditing();
    m_delegate->setDocumentKind(shell::WindowHost::DocumentKind::Local);
    dismissAlerts();
    QCOMPARE(diskNames(parent), before);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(controller.pathView()->text(), QFileInfo(folder).fileName());
    if (!documentsFolder)
        QDir(folder).removeRecursively();
}

void FolderScreenTest::rowColourAndAccessory_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("activity");
    QTest::addColumn<bool>("spinnerFlag");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("accessory");
    const int none = int(FolderRow::Accessory::None);
    const int chevron = int(FolderRow::Accessory::Chevron);
    const int spinner = int(FolderRow::Accessory::Spinner);
    QTest::newRow("local document") << 1 << 0 << true << false << "ink" << none;
    QTest::newRow("local folder") << 1 << 0 << true << true << "ink" << chevron;
    QTest::newRow("synced") << 2 << 0 << true << false << "ink" << none;
    QTest::newRow("error") << 3 << 0 << true << false << "red" << none;
    QTest::newRow("placeholder") << 4 << 0 << true << false << "half" << none;
    QTest::newRow("fetching folder") << 2 << 2 << true << true << "ink" << spinner;
    QTest::newRow("sending document") << 2 << 3 << true << false << "ink" << spinner;
    QTest::newRow("spinners switched off") << 2 << 3 << false << true << "ink" << chevron;
}

void FolderScreenTest::rowColourAndAccessory() {
    QFETCH(int, state);
    QFETCH(int, activity);
    QFETCH(bool, spinnerFlag);
    QFETCH(bool, isDirectory);
    QFETCH(QString, colour);
    QFETCH(int, accessory);
    const QString folder = makeFolder("Colour");
    const QString entry = folder + (isDirectory ? "/entry" : "/entry.txt");
    if (isDirectory)
        QDir().mkpath(entry);
    else
        QFile(entry).open(QIODevice::WriteOnly);
    if (state != PathStateLocal) {
        ShadowMetadata *record = store()->shadowMetadataForLocalPath(entry, true);
        QVERIFY(record);
        record->setLastSyncName(QFileInfo(entry).fileName());
        record->setLastSyncIsDirectory(isDirectory);
        record->setPathState(PathState(state));
    }
    QCOMPARE(int(store()->stateForPath(entry)), state);
    store()->setPathActivity(PathActivity(activity), entry);
    setSpinnerFlag(spinnerFlag);
    FolderViewController *list = openFolder(folder);
    QVERIFY(list);
    QTRY_COMPARE(list->folderView()->numberOfRows(), 1);
    const FolderRow row = list->rowAt(0);
    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    const QColor expected = colour == "red"    ? root()->highlightColor()
                            : colour == "half" ? settings.inkByPercent(0.5)
                                               : settings.ink();
    QCOMPARE(row.color, expected);
    QCOMPARE(int(row.accessory), accessory);
    // Read by what the entry is, whatever the accessory shows.
    QCOMPARE(row.accessibilityLabel(),
             QStringLiteral("entry, %1").arg(isDirectory ? "folder" : "document"));
    setSpinnerFlag(true);
    store()->setPathActivity(PathActivityIdle, entry);
}

// What the rows look like in the appearance shown: the paper around them, the names in ink, the
// rule under each row and the selected row's tint.
void FolderScreenTest::checkRowsShown(const QImage &shot, const QWidget *surface,
                                      const FolderView *rows) {
    const shell::ViewSettings &settings = *root();
    const auto place = [&](int row) {
        const QRect onScreen = rows->globalRectForRow(row);
        return QRect(surface->mapFromGlobal(onScreen.topLeft()), onScreen.size());
    };
    QCOMPARE(ScreenPixels::commonest(shot, QRect(rows->mapTo(surface, QPoint(0, 0)), rows->size()))
                 .rgb(),
             settings.paper().rgb());
    const QRect first = place(0);
    QVERIFY(ScreenPixels::pixelsNear(shot, first, settings.ink(), 90) > 20);
    const QRect rule(first.left(), first.bottom(), first.width(), 1);
    QVERIFY(ScreenPixels::pixelsNear(shot, rule, settings.inkByPercent(0.15), 6) >
            first.width() / 2);
    const QRect selected = place(rows->selectedRow());
    QCOMPARE(ScreenPixels::commonest(
                 shot, selected.adjusted(selected.width() / 4, 3, -selected.width() / 4, -4))
                 .rgb(),
             settings.inkByPercent(0.1).rgb());
}

void FolderScreenTest::screenshots() {
    const QString folder = makeFolder("Screens");
    for (const QString &name : {QStringLiteral("Chapter 1.txt"), QStringLiteral("Chapter 2.txt"),
                                QStringLiteral("Chapter 10.txt"), QStringLiteral("Outline.txt"),
                                QStringLiteral("Research notes with a very long name that does "
                                               "not fit on one row of the list.txt")})
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    QDir().mkpath(folder + "/Drafts");
    QDir().mkpath(folder + "/Archive");
    const auto mark = [this](const QString &path, PathState state) {
        ShadowMetadata *record = store()->shadowMetadataForLocalPath(path, true);
        record->setLastSyncName(QFileInfo(path).fileName());
        record->setPathState(state);
    };
    mark(folder + "/Chapter 2.txt", PathStateError);
    mark(folder + "/Outline.txt", PathStateTemporaryPlaceholder);
    store()->setPathActivity(PathActivityFetching, folder + "/Drafts");
    setSpinnerFlag(true);

    FolderViewController *list = openFolder(folder);
    QVERIFY(list);
    QTRY_COMPARE(list->folderView()->numberOfRows(), 7);
    list->folderView()->selectRow(3, false);
    const QString target = qEnvironmentVariable("KELVORA_BUILD_DIR") + "/screenshots";
    QDir().mkpath(target);
    platform::Window *window = m_delegate->window();
    QVERIFY(window);
    QWidget *surface = root()->view();
    QList<QRgb> papers;
    for (const auto &[appearance, name] :
         {std::pair{platform::Device::Appearance::Light, QStringLiteral("folders-light.png")},
          std::pair{platform::Device::Appearance::Dark, QStringLiteral("folders-dark.png")}}) {
        CurrentAppearance::setAppearance(appearance);
        root()->clearDefaultsCaches(true);
        // The rows take the appearance's paper once its change reaches them.
        const QRect rows(list->folderView()->mapTo(surface, QPoint(0, 0)),
                         list->folderView()->size());
        QTRY_COMPARE(ScreenPixels::commonest(surface->grab().toImage(), rows).rgb(),
                     root()->paper().rgb());
        const QImage shot = surface->grab().toImage();
        QVERIFY(shot.save(target + "/" + name));
        checkRowsShown(shot, surface, list->folderView());
        papers.append(root()->paper().rgb());
    }
    // Each appearance shows a paper of its own.
    QCOMPARE(papers.size(), 2);
    QVERIFY(papers.constFirst() != papers.constLast());
    CurrentAppearance::setAppearance(platform::Device::Appearance::Light);
    root()->clearDefaultsCaches(true);
    store()->setPathActivity(PathActivityIdle, folder + "/Drafts");
}

QTEST_MAIN(FolderScreenTest)
#include "tst_folderscreen.moc"
