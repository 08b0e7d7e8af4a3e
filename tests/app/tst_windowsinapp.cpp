#include "TestSandbox.h"
#include "dropbox/DropboxEmulator.h"

#include "app/ApplicationWiring.h"
#include "folders/FolderViewController.h"
#include "platform/Keychain.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/PathServices.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Toolbar.h"
#include "store/StoreKeys.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Kelvora as main() builds it, on the window-scene road, with a second window.
struct TwoWindows {
    TwoWindows() {
        ApplicationWiring::install();
        application = std::make_unique<platform::Application>();
        application->setSupportsScenes(true);
        delegate = std::make_unique<shell::ApplicationController>();
        application->setDelegate(delegate.get());
    }
    ~TwoWindows() {
        application->terminate();
        delegate.reset();
        application.reset();
    }
    bool launch() {
        return application->launch() &&
               application->connectScene(platform::WindowSceneSessionRoleApplication) && scene(0) &&
               scene(1);
    }
    shell::SceneController *scene(int index) const {
        platform::WindowScene *each = application->connectedScenes().value(index);
        return each ? dynamic_cast<shell::SceneController *>(each->delegate()) : nullptr;
    }
    // The window's root controller in place of its document browser, showing Documents.
    shell::ApplicationViewController *showRoot(int index) const {
        shell::SceneController *host = scene(index);
        shell::ApplicationViewController *root = host->applicationViewController();
        host->window()->setRootViewController(root);
        host->window()->resize(1024, 700);
        host->window()->show();
        return root;
    }
    FolderViewController *folderList(int index) const {
        shell::ApplicationViewController *root = scene(index)->applicationViewController();
        return qobject_cast<FolderViewController *>(
            root->primaryBrowser()->currentItemViewController());
    }
    QStringList rowNames(int index) const {
        QStringList names;
        shell::ApplicationViewController *root = scene(index)->applicationViewController();
        FolderViewController *list = folderList(index);
        // The sample documents of a first launch are left out.
        for (const auto &item : list->items()) {
            if (!item->name().startsWith(QLatin1String("Hello")) &&
                !item->name().startsWith(QLatin1String("Tips")))
                names << root->displayNameForPath(item->path(), item->isDirectory());
        }
        return names;
    }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<shell::ApplicationController> delegate;
};

int requestsFor(const QList<QJsonObject> &log, const QString &route, const QString &path) {
    int count = 0;
    for (const QJsonObject &entry : log) {
        if (entry.value(QStringLiteral("route")).toString() == route &&
            entry.value(QStringLiteral("path")).toString().compare(path, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

} // namespace

// The running application with two windows: one sync engine serves both, a setting changed in
// one window shows in both, and each window's buttons act in that window.
class WindowsInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneEngineListsAndDownloadsEachPathOnce();
    void settingsReachEveryWindow();
    void toolbarButtonsActInTheirOwnWindow();
};

void WindowsInAppTest::oneEngineListsAndDownloadsEachPathOnce() {
    TestSandbox sandbox;
    DropboxEmulator emulator;
    QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
    QVERIFY(emulator.storeIssuedTokens(platform::Keychain::standard()));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/a.txt"), "a\n"));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/b.txt"), "b\n"));
    // The Documents folder is the remembered open folder.
    platform::UserDefaults::standard().setString(OpenDirectoryPathKey, QString());
    {
        TwoWindows app;
        QVERIFY(app.launch());
        shell::PathServices *sync = app.delegate->pathController();
        QVERIFY(sync && sync->isLinked());
        // Each window asks for its visible folders, as a window does when it becomes active.
        for (int index : {0, 1})
            app.scene(index)->pathController()->enqueueSyncOperationsForVisiblePaths();
        const QString documents = sync->localRoot();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(documents + QStringLiteral("/b.txt")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncInProgress(), 20000);
        QTest::qWait(1500); // time for a second engine, were there one, to ask again
        const QList<QJsonObject> log = emulator.requestLog();
        QCOMPARE(requestsFor(log, QStringLiteral("files/list_folder"), QStringLiteral("/Pennrow")),
                 1);
        for (const QString &file :
             {QStringLiteral("/Pennrow/a.txt"), QStringLiteral("/Pennrow/b.txt")})
            QCOMPARE(requestsFor(log, QStringLiteral("files/download"), file), 1);
    }
}

void WindowsInAppTest::settingsReachEveryWindow() {
    TestSandbox sandbox;
    const QString documents = platform::Sandbox::documentsPath();
    for (const char *name : {"b.txt", "a.txt", "C.txt"})
        QVERIFY(writeFile(documents + QLatin1Char('/') + QLatin1String(name), "x"));
    QVERIFY(QDir(documents).mkpath(QStringLiteral("Z")));
    TwoWindows app;
    QVERIFY(app.launch());
    for (int index : {0, 1}) {
        app.showRoot(index)->openItem(documents, false);
        QTRY_COMPARE(app.rowNames(index).size(), 4);
    }
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();

    // Sort order, folder placement and file extensions, each set in window 2.
    second->setSortFolders(1);
    second->setSortBy(1);
    second->setShowFileExtensions(true);
    const QStringList expected{QStringLiteral("C.txt"), QStringLiteral("b.txt"),
                               QStringLiteral("a.txt"), QStringLiteral("Z")};
    for (int index : {0, 1})
        QTRY_COMPARE(app.rowNames(index), expected);

    // A font size written by a settings screen reaches both windows' root controllers.
    platform::UserDefaults::standard().setDouble(shell::FontSizeDefaultsKey, 31);
    for (int index : {0, 1})
        QCOMPARE(app.scene(index)->applicationViewController()->font().pointSizeF(), 31.0);
}

void WindowsInAppTest::toolbarButtonsActInTheirOwnWindow() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = app.delegate->pathController()->localRoot();
    QVERIFY(QDir(documents).mkpath(QStringLiteral("One")));
    QVERIFY(QDir(documents).mkpath(QStringLiteral("Two")));
    app.showRoot(0)->openItem(documents + QStringLiteral("/One"), false);
    shell::ApplicationViewController *second = app.showRoot(1);
    second->openItem(documents + QStringLiteral("/Two"), false);
    QTRY_VERIFY(app.folderList(1));

    shell::Toolbar *toolbar = second->primaryBrowser()->browserView()->toolbar();
    QVERIFY(toolbar);
    auto buttonLabelled = [toolbar](const QString &label) -> shell::Button * {
        for (shell::Button *button : toolbar->findChildren<shell::Button *>()) {
            if (button->accessibleName() == label)
                return button;
        }
        return nullptr;
    };

    shell::Button *settings = buttonLabelled(QStringLiteral("Settings"));
    QVERIFY(settings);
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    QTRY_VERIFY(second->presentedViewController());
    QVERIFY(!app.scene(0)->applicationViewController()->presentedViewController());
    second->dismissViewController(false);
    QTRY_VERIFY(!second->presentedViewController());

    shell::Button *newDocument = buttonLabelled(QStringLiteral("New document"));
    QVERIFY(newDocument);
    QTest::mouseClick(newDocument, Qt::LeftButton, {}, newDocument->rect().center());
    const QString created = documents + QStringLiteral("/Two/Untitled.txt");
    QTRY_VERIFY(QFileInfo::exists(created));
    // The new document's editor opens in window 2, beside its folder.
    QTRY_COMPARE(second->secondaryBrowser()->currentItemViewController()->path(), created);
    shell::ItemViewController *firstEditor =
        app.scene(0)->applicationViewController()->secondaryBrowser()->currentItemViewController();
    QVERIFY(!firstEditor || firstEditor->path() != created);
}

QTEST_MAIN(WindowsInAppTest)
#include "tst_windowsinapp.moc"
