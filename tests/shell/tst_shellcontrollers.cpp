#include "FakePathServices.h"

#include "platform/NotificationCenter.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/ItemViewController.h"
#include "shell/PasscodeScreen.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Titlebar.h"
#include "shell/views/ViewAdditions.h"
#include "store/StoreKeys.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace shell;

namespace {

// One sandboxed program: a Documents tree, the application object, the delegate over a fake path
// controller, and (for the navigation tests) a window showing a root controller.
struct Fixture {
    explicit Fixture(const QByteArray &device = "pad", const QByteArray &systemVersion = "17") {
        qputenv("KELVORA_DEVICE", device);
        qputenv("KELVORA_SYSTEM_VERSION", systemVersion);
        ShellServices::shared().clear();
        root = platform::Sandbox::documentsPath();
        for (const char *folder : {"Notes/a/b", "Notes2", "Other"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        write("Notes/f.txt");
        write("Other/g.txt");
        ShellServices::shared().makePathController = [this]() {
            auto fake = std::make_unique<FakePathServices>(root);
            store = fake.get();
            return fake;
        };
        controller = std::make_unique<ApplicationController>();
        application.setDelegate(controller.get());
    }

    ~Fixture() {
        application.setDelegate(nullptr);
        controller.reset();
        window.reset();
        delete rootController.data();
        ShellServices::shared().clear();
        ViewSettings::install(nullptr);
        qunsetenv("KELVORA_DEVICE");
        qunsetenv("KELVORA_SYSTEM_VERSION");
    }

    void write(const QString &relative) {
        QFile file(root + QLatin1Char('/') + relative);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }

    // A window of the given width showing a fresh root controller.
    ApplicationViewController *showRoot(int width = 1024) {
        rootController = new ApplicationViewController();
        ViewSettings::install(rootController);
        window = std::make_unique<platform::Window>();
        window->resize(width, 700);
        window->setRootViewController(rootController);
        window->show();
        return rootController;
    }

    QStringList primaryPaths() const { return paths(rootController->primaryBrowser()); }
    QStringList secondaryPaths() const { return paths(rootController->secondaryBrowser()); }
    QStringList paths(BrowserViewController *pane) const {
        QStringList result;
        for (ItemViewController *item : pane->itemViewControllers())
            result.append(QDir(root).relativeFilePath(item->path()));
        return result;
    }
    QString at(const QString &relative) const {
        return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    }

    TestSandbox sandbox;
    QString root;
    platform::Application application;
    FakePathServices *store = nullptr;
    std::unique_ptr<ApplicationController> controller;
    std::unique_ptr<platform::Window> window;
    QPointer<ApplicationViewController> rootController;
};

class RecordingTitleController : public TitleFieldController {
public:
    static inline QList<bool> directoryFlags;
    QString path() const override { return m_path; }
    bool isDirectory() const override { return m_isDirectory; }
    void setPath(const QString &path, bool isDirectory) override {
        m_isDirectory = isDirectory;
        directoryFlags.append(isDirectory);
        const QString old = m_path;
        m_path = path;
        if (m_delegate && old != path)
            m_delegate->pathViewDidChangePath(this, old, path);
    }
    QString title() const override { return m_path; }
    PathViewControllerDelegate *delegate() const override { return m_delegate; }
    void setDelegate(PathViewControllerDelegate *delegate) override { m_delegate = delegate; }
    QWidget *pathViewWrapper() override { return nullptr; }
    void beginRenaming() override {}

private:
    QString m_path;
    bool m_isDirectory = false;
    PathViewControllerDelegate *m_delegate = nullptr;
};

class FakePasscodeScreen : public PasscodeScreen {
public:
    int state = -1;
    QLineEdit field;
    void setViewState(int viewState) override { state = viewState; }
    QWidget *hiddenTextField() override { return &field; }
};

class FakeDocumentBrowser : public DocumentBrowserScreen {
public:
    QList<bool> statusBarCalls;
    bool showStatusBarD() const override { return false; }
    void setShowStatusBarD(bool show) override { statusBarCalls.append(show); }
    void presentDocumentAtURL(const QUrl &) override {}
};

class RefreshCounter : public QWidget, public Refreshable {
public:
    using QWidget::QWidget;
    int refreshed = 0;
    void refreshFromDefaults() override { ++refreshed; }
};

} // namespace

class ShellControllersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The name the application gives itself, which its windows carry.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Kelvora")); }
    void folderNavigationKeepsStackAndPathInStep_data();
    void folderNavigationKeepsStackAndPathInStep();
    void filesOpenBesideTheListOnAWidePad();
    void outsideDocumentsOnlyReplaceTheEditor();
    void openingQueuesSyncWhenAllowed();
    void reentrantOpenIsRefused();
    void updateCounterNeverWraps();
    void shownItemFollowsPathChanges_data();
    void shownItemFollowsPathChanges();
    void backButtonBelowTheRootOnly();
    void itemKindDecidesTheTitleFlag();
    void renamedPathsMoveTheRememberedOnes();
    void statusBarFollowsItsSwitch();
    void cachedSettingsFollowTheDefaults();
    void displayNames_data();
    void displayNames();
    void reThemingReachesEveryWindow();
    void rootTestIsByType();
    void errorsAreShownInOneAlert();
    void firstLaunchCopiesSamplesAndOpensDocuments();
    void launchWithLinkedAccountCopiesNothing();
    void passcodeScreenStaysAboveRootSwaps();
    void documentBrowserBecomesTheRootBelowVersion14_data();
    void documentBrowserBecomesTheRootBelowVersion14();
    void titlesReachThePaneOnlyWhenChanged();
    void scrollPositionsAreRestoredInsideTheContent();
    void paneSwitchesTheWindowToTheDocumentBrowser();
};

void ShellControllersTest::folderNavigationKeepsStackAndPathInStep_data() {
    QTest::addColumn<QStringList>("opens");
    QTest::addColumn<bool>("lastResult");
    QTest::addColumn<QStringList>("stack");
    const QStringList notes{".", "Notes"};
    QTest::newRow("deep folder") << QStringList{"Notes/a/b"} << true
                                 << QStringList{".", "Notes", "Notes/a", "Notes/a/b"};
    QTest::newRow("same folder again") << QStringList{"Notes", "Notes"} << true << notes;
    QTest::newRow("sibling sharing a prefix")
        << QStringList{"Notes", "Notes2"} << true << QStringList{".", "Notes2"};
    QTest::newRow("file then its folder")
        << QStringList{"Notes", "Notes/f.txt", "Notes"} << true << notes;
    QTest::newRow("file then the root")
        << QStringList{"Notes", "Notes/f.txt", ""} << true << QStringList{"."};
    QTest::newRow("missing file opens its folder")
        << QStringList{"Notes/gone.txt"} << true << notes;
    QTest::newRow("outside the root is refused") << QStringList{"Notes", "../.."} << false << notes;
    QTest::newRow("link out of the root is refused")
        << QStringList{"Notes", "Notes/escape"} << false << notes;
}

void ShellControllersTest::folderNavigationKeepsStackAndPathInStep() {
    QFETCH(QStringList, opens);
    QFETCH(bool, lastResult);
    QFETCH(QStringList, stack);
    Fixture shell("phone");
    QVERIFY(QFile::link(shell.sandbox.path(), shell.at("Notes/escape")));
    ApplicationViewController *root = shell.showRoot(600);
    bool result = false;
    for (const QString &path : opens)
        result = root->openItem(shell.at(path), false);
    QCOMPARE(result, lastResult);
    QCOMPARE(shell.primaryPaths(), stack);
    // The pane's view shows the top item.
    QCOMPARE(root->primaryBrowser()->browserView()->currentViewController(),
             static_cast<PaneItem *>(root->primaryBrowser()->currentItemViewController()));
}

void ShellControllersTest::filesOpenBesideTheListOnAWidePad() {
    Fixture shell("pad");
    ApplicationViewController *root = shell.showRoot(1024);
    QVERIFY(root->openItem(shell.at("Notes"), false));
    QVERIFY(root->openItem(shell.at("Notes/f.txt"), true));
    QVERIFY(root->openItem(shell.at("Other/g.txt"), true));
    QCOMPARE(shell.primaryPaths(), (QStringList{".", "Notes"}));
    QCOMPARE(shell.secondaryPaths(), QStringList{"Other/g.txt"});
    QVERIFY(root->secondaryBrowser()->currentItemViewController()->isFileViewController());
}

void ShellControllersTest::outsideDocumentsOnlyReplaceTheEditor() {
    for (const QByteArray &device : {QByteArray("phone"), QByteArray("pad")}) {
        Fixture shell(device, "12");
        ApplicationViewController *root = shell.showRoot(device == "pad" ? 1024 : 600);
        QVERIFY(root->openItem(shell.at("Notes"), false));
        shell.controller->setDocumentKind(WindowHost::DocumentKind::Outside);
        QVERIFY(root->openItem(QStringLiteral("/elsewhere/outside.txt"), false));
        QCOMPARE(shell.primaryPaths(), (QStringList{".", "Notes"}));
        if (device == "pad")
            QCOMPARE(root->secondaryBrowser()->currentItemViewController()->path(),
                     QStringLiteral("/elsewhere/outside.txt"));
        else
            QVERIFY(shell.secondaryPaths().isEmpty());
        QVERIFY(shell.store->queuedFolders.isEmpty());
    }
}

void ShellControllersTest::openingQueuesSyncWhenAllowed() {
    Fixture shell("phone");
    ApplicationViewController *root = shell.showRoot(600);
    shell.store->automatic = true;
    root->openItem(shell.at("Notes"), false, true, false);
    QCOMPARE(shell.store->queuedFolders, QStringList{shell.at("Notes")});
    root->openItem(shell.at("Notes/f.txt"), false, false, false);
    QCOMPARE(shell.store->queuedFolders.size(), 1);
    root->openItem(shell.at("Other/g.txt"), false, true, true);
    QCOMPARE(shell.store->queuedFolders.size(), 1); // 0.4 s later
    QTRY_COMPARE(shell.store->queuedFolders.size(), 2);
    QCOMPARE(shell.store->queuedFolders.last(), shell.at("Other"));
    shell.store->automatic = false;
    root->openItem(shell.at("Notes2"), false);
    QCOMPARE(shell.store->queuedFolders.size(), 2);
}

void ShellControllersTest::reentrantOpenIsRefused() {
    Fixture shell("phone");
    ApplicationViewController *root = nullptr;
    QList<bool> nestedResults;
    ShellServices::shared().makeFolderViewController = [&](const QString &path) {
        nestedResults.append(root->openItem(shell.at("Other"), false));
        return new ItemViewController(ItemViewController::Kind::Folder, path);
    };
    root = shell.showRoot(600);
    QVERIFY(root->openItem(shell.at("Notes"), false));
    QCOMPARE(nestedResults, (QList<bool>{false, false}));
    QCOMPARE(shell.primaryPaths(), (QStringList{".", "Notes"}));
    QVERIFY(!root->disableOpenItems());
}

void ShellControllersTest::updateCounterNeverWraps() {
    Fixture shell;
    BrowserViewController pane;
    QVERIFY(!pane.pop(false));
    pane.endUpdates(false);
    QCOMPARE(pane.updateDepth(), quint64(0));
    auto *first = new ItemViewController(ItemViewController::Kind::Folder, shell.at("Notes"));
    auto *second = new ItemViewController(ItemViewController::Kind::Folder, shell.at("Notes/a"));
    pane.beginUpdates();
    pane.push(first, false);
    pane.push(second, true);
    std::unique_ptr<ItemViewController> popped(pane.pop(true));
    QCOMPARE(pane.browserView()->currentViewController(), nullptr); // batch still open
    pane.endUpdates(false);
    QCOMPARE(popped.get(), second);
    QCOMPARE(pane.browserView()->currentViewController(), static_cast<PaneItem *>(first));
    QCOMPARE(first->parentViewController(), &pane);
    QVERIFY(!second->parentViewController());
}

void ShellControllersTest::shownItemFollowsPathChanges_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<bool>("refreshed");
    const auto move = [](const QString &from, const QString &to) {
        return QVariant(QVariantList{QVariantMap{{FromPathKey, from}, {ToPathKey, to}}});
    };
    const auto list = [](const QString &path) { return QVariant(QStringList{path}); };
    // A folder list is listed again after it moved, so that its rows stand for the new paths.
    QTest::newRow("renamed shown folder")
        << "/D/A" << true << MovedPathsKey << move("/D/A", "/D/B") << "/D/B" << true;
    QTest::newRow("renamed folder above")
        << "/D/A/x" << true << MovedPathsKey << move("/D/A", "/D/B") << "/D/B/x" << true;
    QTest::newRow("renamed shown file")
        << "/D/A/f.txt" << false << MovedPathsKey << move("/D/A/f.txt", "/D/A/g.txt")
        << "/D/A/g.txt" << false;
    QTest::newRow("file in a renamed folder")
        << "/D/A/f.txt" << false << MovedPathsKey << move("/D/A", "/D/B") << "/D/B/f.txt" << false;
    QTest::newRow("similar name untouched")
        << "/D/AB/x" << true << MovedPathsKey << move("/D/A", "/D/B") << "/D/AB/x" << false;
    QTest::newRow("move into the shown folder")
        << "/D/C" << true << MovedPathsKey << move("/D/A/n.txt", "/D/C/n.txt") << "/D/C" << true;
    QTest::newRow("removed folder above")
        << "/D/A/x" << true << RemovedPathsKey << list("/D/A") << "/D/A/x" << true;
    QTest::newRow("removed similar name")
        << "/D/AB/x" << true << RemovedPathsKey << list("/D/A") << "/D/AB/x" << false;
    QTest::newRow("created inside")
        << "/D/A" << true << CreatedPathsKey << list("/D/A/new.txt") << "/D/A" << true;
    QTest::newRow("created deeper")
        << "/D/A" << true << CreatedPathsKey << list("/D/A/sub/new.txt") << "/D/A" << false;
    QTest::newRow("created beside a file") << "/D/A/f.txt" << false << CreatedPathsKey
                                           << list("/D/A/f.txt/x") << "/D/A/f.txt" << false;
    QTest::newRow("saved file") << "/D/A/f.txt" << false << ModifiedPathsKey << list("/D/A/f.txt")
                                << "/D/A/f.txt" << true;
}

void ShellControllersTest::shownItemFollowsPathChanges() {
    QFETCH(QString, shown);
    QFETCH(bool, folder);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, expectedPath);
    QFETCH(bool, refreshed);

    class CountingItem : public ItemViewController {
    public:
        using ItemViewController::ItemViewController;
        int syncs = 0;
        void syncViewWithDisk(bool animated) override {
            ++syncs;
            ItemViewController::syncViewWithDisk(animated);
        }
    };
    Fixture shell;
    BrowserViewController pane;
    auto *item = new CountingItem(
        folder ? ItemViewController::Kind::Folder : ItemViewController::Kind::File, shown);
    pane.push(item, false);
    item->syncs = 0;
    platform::NotificationCenter::defaultCenter().post(PathsChangedNotification, nullptr,
                                                       {{key, value}});
    QCOMPARE(item->path(), expectedPath);
    QCOMPARE(item->syncs, refreshed ? 1 : 0);
}

void ShellControllersTest::backButtonBelowTheRootOnly() {
    Fixture shell("phone", "12");
    shell.controller->setDocumentKind(WindowHost::DocumentKind::Local);
    ApplicationViewController *root = shell.showRoot(600);
    Titlebar *titlebar = root->primaryBrowser()->browserView()->titlebar();
    QVERIFY(root->openItem(shell.at(""), false));
    QVERIFY(!titlebar->leftButton());
    QVERIFY(root->openItem(shell.at("Notes/a"), false));
    QVERIFY(titlebar->leftButton());
    titlebar->leftButton()->click();
    QCOMPARE(shell.primaryPaths(), (QStringList{".", "Notes"}));
    // A local document's shown folder is remembered.
    QCOMPARE(shell.store->openFolder, shell.at("Notes"));
}

void ShellControllersTest::itemKindDecidesTheTitleFlag() {
    Fixture shell("pad", "12");
    ShellServices::shared().makePathViewController = []() -> TitleFieldController * {
        return new RecordingTitleController();
    };
    RecordingTitleController::directoryFlags.clear();
    ItemViewController folder(ItemViewController::Kind::Folder, shell.at("Notes"));
    ItemViewController file(ItemViewController::Kind::File, shell.at("Notes/f.txt"));
    shell.controller->setDocumentKind(WindowHost::DocumentKind::Outside);
    ItemViewController outside(ItemViewController::Kind::Folder, QStringLiteral("/x/y"));
    QCOMPARE(RecordingTitleController::directoryFlags, (QList<bool>{true, false, false}));
    QVERIFY(!folder.isViewLoaded()); // making an item does not make its view
}

void ShellControllersTest::renamedPathsMoveTheRememberedOnes() {
    Fixture shell("pad", "12");
    shell.controller->setDocumentKind(WindowHost::DocumentKind::Local);
    ShellServices::shared().makePathViewController = []() -> TitleFieldController * {
        return new RecordingTitleController();
    };
    shell.store->openFolder = shell.at("Notes");
    shell.store->openFile = shell.at("Notes/f.txt");
    ItemViewController folder(ItemViewController::Kind::Folder, shell.at("Notes"));
    QCOMPARE(shell.store->openFolder, shell.at("Notes")); // creation changes nothing
    folder.pathViewController()->setPath(shell.at("Renamed"), true);
    QCOMPARE(shell.store->openFolder, shell.at("Renamed"));
    QCOMPARE(shell.store->openFile, shell.at("Notes/f.txt")); // inside, but not equal
    ItemViewController file(ItemViewController::Kind::File, shell.at("Notes/f.txt"));
    file.setPath(shell.at("Renamed/f.txt")); // re-pointing records the open file
    QCOMPARE(shell.store->openFile, shell.at("Renamed/f.txt"));
}

void ShellControllersTest::statusBarFollowsItsSwitch() {
    Fixture shell;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setBool(ShowStatusBarDefaultsKey, true);
    ApplicationViewController root;
    QVERIFY(root.showStatusBar());
    for (int i = 0; i < 2; ++i) {
        root.applyStatusBar();
        QVERIFY(!root.statusBarHidden());
        QVERIFY(!shell.application.isStatusBarHidden());
    }
    // Switched off wherever it is written, the status bar goes; applying it stores nothing.
    defaults.setBool(ShowStatusBarDefaultsKey, false);
    QVERIFY(root.statusBarHidden());
    QVERIFY(shell.application.isStatusBarHidden());
    root.applyStatusBar();
    QVERIFY(!defaults.boolForKey(ShowStatusBarDefaultsKey));
}

void ShellControllersTest::cachedSettingsFollowTheDefaults() {
    Fixture shell;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setString(DarkPaperColorDefaultsKey, QStringLiteral("not a colour"));
    defaults.setBool(ShowIconBadgeNumberDefaultsKey, true);
    shell.application.setApplicationIconBadgeNumber(7);
    ApplicationViewController root;
    QCOMPARE(root.darkPaperColor(), QColor(24, 25, 26));
    QVERIFY(root.iconBadgeNumberEnabled());
    defaults.setBool(ReadingTimeEnabled, true); // another setting leaves the badge
    QCOMPARE(shell.application.applicationIconBadgeNumber(), qint64(7));
    defaults.setBool(ShowIconBadgeNumberDefaultsKey, false);
    QVERIFY(!root.iconBadgeNumberEnabled());
    QCOMPARE(shell.application.applicationIconBadgeNumber(), qint64(0));

    // Every root controller follows a stored change at once, whoever wrote it.
    ApplicationViewController other;
    QVERIFY(root.inkColorByPercent(0.5) != QColor::fromRgbF(1.0f, 0.5f, 0.5f));
    defaults.setString(InkColorDefaultsKey, QStringLiteral("#ff0000"));
    for (const ApplicationViewController *each : {&root, &other}) {
        QCOMPARE(each->inkColor(), QColor(255, 0, 0));
        QCOMPARE(each->inkColorByPercent(0.5), QColor::fromRgbF(1.0f, 0.5f, 0.5f));
    }
    defaults.setInteger(SortByDefaultsKey, 3);
    QCOMPARE(root.sortBy(), qint64(3));
    QCOMPARE(other.sortBy(), qint64(3));
    defaults.setDouble(SecondaryBrightnessDefaultsKey, 0.5);
    root.clearDefaultsCaches(false);
    QCOMPARE(root.inkColorByPercent(1.0), QColor::fromRgbF(1.0f, 0.5f, 0.5f));
    defaults.setDouble(LineHeightMultipleDefaultsKey, 0);
    QCOMPARE(root.lineHeightMultiple(), 0.0);
    defaults.setDouble(LineHeightMultipleDefaultsKey, 3);
    QCOMPARE(root.lineHeightMultiple(), 3.0); // a zero is read again on every call
}

void ShellControllersTest::displayNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("extensions");
    QTest::addColumn<QString>("name");
    QTest::newRow("file") << "/D/notes.txt" << false << false << "notes";
    QTest::newRow("file shown with extension") << "/D/notes.txt" << false << true << "notes.txt";
    QTest::newRow("two extensions") << "/D/a.tar.gz" << false << false << "a.tar";
    QTest::newRow("hidden file") << "/D/.profile" << false << false << ".profile";
    QTest::newRow("folder with a dot") << "/D/a.b" << true << false << "a.b";
    // Handed-over files arrive in the sandbox's Inbox, outside Documents.
    QTest::newRow("sandbox inbox") << "<inbox>" << true << false << "Inbox  (Read only)";
    QTest::newRow("sandbox inbox, trailing slash")
        << "<inbox>/" << true << false << "Inbox  (Read only)";
    QTest::newRow("a Documents folder named Inbox")
        << "<documents>/Inbox" << true << false << "Inbox";
}

void ShellControllersTest::displayNames() {
    QFETCH(QString, path);
    QFETCH(bool, directory);
    QFETCH(bool, extensions);
    QFETCH(QString, name);
    Fixture shell;
    path.replace(QStringLiteral("<inbox>"), platform::Sandbox::inboxPath());
    path.replace(QStringLiteral("<documents>"), platform::Sandbox::documentsPath());
    platform::UserDefaults::standard().setBool(ShowFileExtensionsDefaultsKey, extensions);
    ApplicationViewController root;
    QCOMPARE(root.displayNameForPath(path, directory), name);
}

void ShellControllersTest::reThemingReachesEveryWindow() {
    Fixture shell;
    ApplicationViewController root;
    platform::Window first;
    platform::Window second;
    auto *a = new RefreshCounter(&first);
    auto *b = new RefreshCounter(new QWidget(&second));
    root.clearDefaultsCaches(false);
    QCOMPARE(a->refreshed + b->refreshed, 0);
    root.clearDefaultsCaches(true);
    QCOMPARE(a->refreshed, 1);
    QCOMPARE(b->refreshed, 1);
    // A setting views draw with, written straight into the defaults: one re-theme for the lot.
    platform::UserDefaults::standard().setBool(TintCursorDefaultsKey, true);
    platform::UserDefaults::standard().setDouble(FontSizeDefaultsKey, 30);
    QTRY_COMPARE(a->refreshed, 2);
    QCOMPARE(b->refreshed, 2);
}

void ShellControllersTest::rootTestIsByType() {
    Fixture shell;
    platform::Window window;
    ApplicationViewController root;
    platform::ViewController lookalike;
    lookalike.setObjectName(QStringLiteral("ApplicationViewController"));
    platform::NavigationController navigation(nullptr);
    window.setRootViewController(&root);
    QVERIFY(ApplicationController::showsRootController(&window));
    window.setRootViewController(&lookalike);
    QVERIFY(!ApplicationController::showsRootController(&window));
    window.setRootViewController(&navigation);
    QVERIFY(!ApplicationController::showsRootController(&window));
    window.setRootViewController(nullptr);
}

void ShellControllersTest::errorsAreShownInOneAlert() {
    Fixture shell("phone");
    ApplicationViewController *root = shell.showRoot(600);
    shell.store->createError =
        platform::Error(platform::CocoaErrorDomain, 4, QStringLiteral("No room left."));
    root->newFile();
    QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    QVERIFY(alert->alertTitle().isEmpty());
    QCOMPARE(alert->message(), QStringLiteral("No room left."));
    QCOMPARE(alert->actionTitles(), QStringList{"OK"});
    QVERIFY(alert->pressButton(QStringLiteral("OK")));
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());

    shell.store->createError = {};
    shell.write("Notes/Untitled.txt");
    shell.store->createdPath = shell.at("Notes/Untitled.txt");
    root->newFile();
    QCOMPARE(shell.primaryPaths().last(), QStringLiteral("Notes/Untitled.txt"));
}

void ShellControllersTest::firstLaunchCopiesSamplesAndOpensDocuments() {
    Fixture shell("pad");
    QVERIFY(shell.application.launch());
    platform::Window *window = shell.controller->window();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Kelvora"));
    QVERIFY(window->fillsScreen());
    QVERIFY(ApplicationController::showsRootController(window));
    QVERIFY(QFile::exists(shell.at("Hello.txt")));
    QVERIFY(QFile::exists(shell.at("Tips & Tricks.txt")));
    QCOMPARE(shell.store->openFile, shell.at("Hello.txt"));
    ApplicationViewController *root = shell.controller->applicationViewController();
    QCOMPARE(root->primaryBrowser()->currentItemViewController()->path(), shell.root);
    QCOMPARE(root->secondaryBrowser()->currentItemViewController()->path(), shell.at("Hello.txt"));
    QCOMPARE(platform::UserDefaults::standard().stringForKey(LastLaunchedVersionKey),
             ApplicationController::bundleVersion());
    QList<QString> menuTitles;
    for (const platform::MenuItem &item : platform::MenuController::shared().menuItems())
        menuTitles.append(item.title);
    QCOMPARE(menuTitles, (QList<QString>{"Word Count", "Synonyms", "Antonyms", "Rhymes"}));
    // The samples are never copied over an existing file.
    QFile hello(shell.at("Hello.txt"));
    QVERIFY(hello.open(QIODevice::WriteOnly));
    hello.write("mine");
    hello.close();
    QVERIFY(shell.controller->loadBundleFile(QStringLiteral("Hello.txt")).isNull());
    QVERIFY(hello.open(QIODevice::ReadOnly));
    QCOMPARE(hello.readAll(), QByteArray("mine"));
}

void ShellControllersTest::launchWithLinkedAccountCopiesNothing() {
    Fixture shell("phone");
    shell.store->linked = true;
    shell.store->openFolder = shell.at("Notes/a");
    QVERIFY(shell.application.launch());
    QVERIFY(!QFile::exists(shell.at("Hello.txt")));
    QVERIFY(shell.store->openFile.isEmpty());
    QCOMPARE(platform::UserDefaults::standard().stringForKey(LastLaunchedVersionKey),
             ApplicationController::bundleVersion());
    ApplicationViewController *root = shell.controller->applicationViewController();
    QCOMPARE(root->primaryBrowser()->currentItemViewController()->path(), shell.at("Notes/a"));
}

void ShellControllersTest::passcodeScreenStaysAboveRootSwaps() {
    Fixture shell("phone");
    platform::UserDefaults::standard().setBool(PasscodeEnableDefaultsKey, true);
    QPointer<FakePasscodeScreen> passcode;
    ShellServices::shared().hasPasscode = [] { return true; };
    ShellServices::shared().makePasscodeViewController = [&]() -> PasscodeScreen * {
        passcode = new FakePasscodeScreen();
        return passcode;
    };
    QVERIFY(shell.application.launch());
    QVERIFY(passcode);
    QCOMPARE(passcode->state, 0);
    platform::Window *window = shell.controller->window();
    QCOMPARE(window->rootViewController()->presentedViewController(), passcode.data());

    // Another root comes in (as the document browser screen does): the lock stays on top.
    platform::ViewController browser;
    window->transitionToRootViewController(&browser, 0.65, 0.5);
    QCOMPARE(browser.presentedViewController(), passcode.data());
    const QObjectList children = window->children();
    QVERIFY(children.indexOf(passcode->view()) > children.indexOf(browser.view()));
    // Going to the background again adds no second passcode screen.
    shell.application.moveToState(platform::Application::State::Background);
    QCOMPARE(window->presentedControllers().size(), 1);
    window->setRootViewController(nullptr);
}

void ShellControllersTest::documentBrowserBecomesTheRootBelowVersion14_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("browserIsRoot");
    QTest::newRow("13.7") << QByteArray("13.7") << true;
    QTest::newRow("14.0") << QByteArray("14.0") << false;
}

void ShellControllersTest::documentBrowserBecomesTheRootBelowVersion14() {
    QFETCH(QByteArray, version);
    QFETCH(bool, browserIsRoot);
    Fixture shell("pad", version);
    QPointer<FakeDocumentBrowser> browser;
    ShellServices::shared().makeDocumentBrowserViewController = [&]() -> DocumentBrowserScreen * {
        auto *made = new FakeDocumentBrowser();
        if (!browser)
            browser = made;
        return made;
    };
    QVERIFY(shell.application.launch());
    platform::Window *window = shell.controller->window();
    QCOMPARE(!ApplicationController::showsRootController(window), browserIsRoot);
    QCOMPARE(shell.controller->documentBrowserViewController() != nullptr, browserIsRoot);
    if (browserIsRoot) {
        QCOMPARE(window->rootViewController(), shell.controller->documentBrowserViewController());
        auto *launched =
            static_cast<FakeDocumentBrowser *>(shell.controller->documentBrowserViewController());
        QCOMPARE(launched->statusBarCalls, QList<bool>{false});
    }
}

void ShellControllersTest::titlesReachThePaneOnlyWhenChanged() {
    Fixture shell;
    BrowserViewController pane;
    auto *item = new ItemViewController(ItemViewController::Kind::Folder, shell.at("Notes"));
    QCOMPARE(item->title(), QStringLiteral("Notes"));
    QVERIFY(!item->browserViewController());
    pane.push(item, false);
    QCOMPARE(item->browserViewController(), &pane);
    QSignalSpy paneTitles(&pane, &ViewController::titleChanged);
    item->setTitle(QStringLiteral("Notes"));
    QCOMPARE(paneTitles.size(), 0);
    item->setTitle(QStringLiteral("Ideas"));
    QCOMPARE(paneTitles.size(), 1);
    QCOMPARE(pane.title(), QStringLiteral("Ideas"));
}

void ShellControllersTest::scrollPositionsAreRestoredInsideTheContent() {
    Fixture shell;
    ItemViewController item(ItemViewController::Kind::File, shell.at("Notes/f.txt"));
    platform::ScrollView *scroller = item.scrollView();
    QVERIFY(scroller);
    auto *document = new QWidget();
    document->resize(300, 1000);
    scroller->setDocumentWidget(document);
    scroller->resize(300, 300);
    platform::ScrollModel *model = scroller->model();
    const double maximum = model->maximumOffsetY();
    QVERIFY(maximum > 100);

    model->setContentOffset(QPointF(0, 100));
    item.saveContentOffset();
    model->setContentOffset(QPointF(0, 0));
    item.restoreContentOffset();
    QCOMPARE(model->contentOffset().y(), 100.0);

    // A stored position beyond the content (the file got shorter) stops at its end.
    platform::UserDefaults::standard().setObject(
        OpenDocumentContentOffsetDefaultsKey,
        QVariantMap{{item.path(), QStringLiteral("0,99999")}});
    item.restoreContentOffset();
    QCOMPARE(model->contentOffset().y(), maximum);
}

void ShellControllersTest::paneSwitchesTheWindowToTheDocumentBrowser() {
    Fixture shell;
    QPointer<FakeDocumentBrowser> browser;
    ShellServices::shared().makeDocumentBrowserViewController = [&]() -> DocumentBrowserScreen * {
        browser = new FakeDocumentBrowser();
        return browser;
    };
    ApplicationViewController *root = shell.showRoot();
    QVERIFY(browser);
    QCOMPARE(root->secondaryBrowser()->documentBrowserViewController(), browser.data());
    root->secondaryBrowser()->goFilesBrowser();
    QCOMPARE(shell.window->rootViewController(), browser.data());
    shell.window->setRootViewController(nullptr);
}

QTEST_MAIN(ShellControllersTest)
#include "tst_shellcontrollers.moc"
