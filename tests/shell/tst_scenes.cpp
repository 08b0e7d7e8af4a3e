// Window scenes in the running application: each scene's window, root controller and marker,
// the remembered folder across launches, the first-launch samples, the Back button, and the
// sync requests of a scene going to the application's path controller.

#include "FakePathServices.h"

#include "app/ApplicationWiring.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/PathServices.h"
#include "shell/SceneController.h"
#include "shell/ScenePathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Titlebar.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace shell;

namespace {

// The application as main() runs it (scenes declared, the program's wiring), on a given device.
struct RunningApp {
    // An empty device: the desktop's own.
    explicit RunningApp(const QByteArray &device) {
        if (device.isEmpty())
            qunsetenv("KELVORA_DEVICE");
        else
            qputenv("KELVORA_DEVICE", device);
        qunsetenv("KELVORA_SYSTEM_VERSION");
        ShellServices::shared().clear();
        ApplicationWiring::install();
        // These windows stay on their folder panes: the document browser screen that becomes
        // the root at connection is tested with that screen.
        ShellServices::shared().makeDocumentBrowserViewController = nullptr;
        application = std::make_unique<platform::Application>();
        application->setSupportsScenes(true);
        delegate = std::make_unique<ApplicationController>();
        application->setDelegate(delegate.get());
    }
    ~RunningApp() {
        application->terminate();
        delegate.reset();
        application.reset();
        ShellServices::shared().clear();
        ViewSettings::install(nullptr);
        qunsetenv("KELVORA_DEVICE");
    }

    SceneController *scene(int index) const {
        platform::WindowScene *scene = application->connectedScenes().value(index);
        return scene ? dynamic_cast<SceneController *>(scene->delegate()) : nullptr;
    }
    SceneController *connectAnother() const {
        platform::WindowScene *scene =
            application->connectScene(platform::WindowSceneSessionRoleApplication);
        return scene ? dynamic_cast<SceneController *>(scene->delegate()) : nullptr;
    }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<ApplicationController> delegate;
};

QString documents() {
    return platform::Sandbox::documentsPath();
}

QString at(const QString &relative) {
    return QDir(documents()).filePath(relative);
}

QString topPath(BrowserViewController *pane) {
    ItemViewController *top = pane ? pane->currentItemViewController() : nullptr;
    return top ? QDir::cleanPath(top->path()) : QString();
}

QStringList stack(BrowserViewController *pane) {
    QStringList paths;
    for (ItemViewController *item : pane->itemViewControllers())
        paths << QDir(documents()).relativeFilePath(item->path());
    return paths;
}

} // namespace

class ScenesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sceneConnectsWithItsOwnWindowRootAndMarker();
    void rememberedFolderOpensAtConnectionAcrossLaunches();
    void eachWindowReadsItsOwnMarker();
    void samplesAreCopiedOnceAcrossConnections_data();
    void samplesAreCopiedOnceAcrossConnections();
    void backButtonLeadsOutOfASubfolder();
    void leavingAndReturningUseTheApplicationsPathController();
};

void ScenesTest::sceneConnectsWithItsOwnWindowRootAndMarker() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QVERIFY(app.application->launch());
    SceneController *scene = app.scene(0);
    QVERIFY(scene);
    QVERIFY(scene->window() && scene->window()->isVisible());
    QVERIFY(!app.delegate->window()->isVisible());
    ApplicationViewController *root = scene->applicationViewController();
    QVERIFY(root && root != app.delegate->applicationViewController());
    QCOMPARE(scene->window()->rootViewController(), root);
    QVERIFY(scene->pathController() && scene->pathController() != app.delegate->pathController());
    // The scene's path controller runs no engine of its own: it asks the application's.
    auto *scenePaths = dynamic_cast<ScenePathServices *>(scene->pathController());
    QVERIFY(scenePaths);
    QCOMPARE(scenePaths->applicationPathController(), app.delegate->pathController());
    QCOMPARE(scene->pathController()->localRoot(), app.delegate->pathController()->localRoot());

    QCOMPARE(scene->documentKind(), WindowHost::DocumentKind::Local);
    QCOMPARE(WindowHost::documentKindSeenFrom(root->primaryBrowser()->view()),
             WindowHost::DocumentKind::Local);
    // The application's own root controller and views in no window read no kind.
    QCOMPARE(WindowHost::documentKindSeenFrom(app.delegate->applicationViewController()->view()),
             WindowHost::DocumentKind::None);
    QWidget loose;
    QCOMPARE(WindowHost::documentKindSeenFrom(&loose), WindowHost::DocumentKind::None);
    QCOMPARE(WindowHost::documentKindSeenFrom(nullptr), WindowHost::DocumentKind::None);

    // First launch on a wide window: Documents beside the remembered sample.
    QCOMPARE(topPath(root->primaryBrowser()), QDir::cleanPath(documents()));
    QCOMPARE(topPath(root->secondaryBrowser()), at("Hello.txt"));
}

void ScenesTest::rememberedFolderOpensAtConnectionAcrossLaunches() {
    TestSandbox sandbox;
    QDir().mkpath(at("Notes/a"));
    {
        RunningApp app("phone");
        QVERIFY(app.application->launch());
        SceneController *scene = app.scene(0);
        QVERIFY(scene);
        QVERIFY(scene->applicationViewController()->openItem(at("Notes/a"), false));
        QCOMPARE(scene->pathController()->openFolderPath(), at("Notes/a"));
    }
    // Written to disk by the time the application has ended.
    QFile stored(platform::UserDefaults::standardFilePath());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll().contains("/Notes/a"));

    RunningApp relaunched("phone");
    QVERIFY(relaunched.application->launch());
    SceneController *scene = relaunched.scene(0);
    QVERIFY(scene);
    QCOMPARE(stack(scene->applicationViewController()->primaryBrowser()),
             (QStringList{".", "Notes", "Notes/a"}));
}

void ScenesTest::eachWindowReadsItsOwnMarker() {
    TestSandbox sandbox;
    QDir().mkpath(at("Notes"));
    QDir().mkpath(at("Other"));
    RunningApp app("phone");
    QVERIFY(app.application->launch());
    SceneController *first = app.scene(0);
    SceneController *second = app.connectAnother();
    QVERIFY(first && second && first != second);
    QVERIFY(second->applicationViewController() != first->applicationViewController());
    QCOMPARE(second->documentKind(), WindowHost::DocumentKind::Local);

    // The second window shows an outside document, as the document browser presents one.
    second->setDocumentKind(WindowHost::DocumentKind::Outside);
    SceneController::setNewCloudFilePath1(WindowHost::DocumentKind::Outside);
    QCOMPARE(WindowHost::documentKindSeenFrom(first->applicationViewController()->view()),
             WindowHost::DocumentKind::Local);
    QCOMPARE(WindowHost::documentKindSeenFrom(second->applicationViewController()->view()),
             WindowHost::DocumentKind::Outside);
    QCOMPARE(SceneController::NewCloudFilePath1(), WindowHost::DocumentKind::Outside);

    // Each root controller acts on its own window's marker: the local window navigates and
    // remembers, the other changes nothing.
    ApplicationViewController *localRoot = first->applicationViewController();
    ApplicationViewController *outsideRoot = second->applicationViewController();
    const QStringList outsideStack = stack(outsideRoot->primaryBrowser());
    QVERIFY(localRoot->openItem(at("Notes"), false));
    QVERIFY(outsideRoot->openItem(at("Other"), false));
    QCOMPARE(stack(outsideRoot->primaryBrowser()), outsideStack);
    QCOMPARE(app.delegate->pathController()->openFolderPath(), at("Notes"));

    first->setDocumentKind(WindowHost::DocumentKind::Local);
    SceneController::setNewCloudFilePath1(WindowHost::DocumentKind::Local);
    QCOMPARE(SceneController::NewCloudFilePath1(), WindowHost::DocumentKind::Local);
    QCOMPARE(second->documentKind(), WindowHost::DocumentKind::Outside);
}

void ScenesTest::samplesAreCopiedOnceAcrossConnections_data() {
    QTest::addColumn<bool>("launchRecordedBeforeScene");
    QTest::newRow("application launch copies") << true;
    QTest::newRow("scene connection copies") << false;
}

void ScenesTest::samplesAreCopiedOnceAcrossConnections() {
    QFETCH(bool, launchRecordedBeforeScene);
    TestSandbox sandbox;
    RunningApp app("pad");
    QVERIFY(app.application->launch());
    if (!launchRecordedBeforeScene) {
        // As if the launch had not run its first-launch step: the next scene does.
        QFile::remove(at("Hello.txt"));
        QFile::remove(at("Tips & Tricks.txt"));
        app.delegate->pathController()->setOpenFilePath(QString());
        platform::UserDefaults::standard().removeObject(LastLaunchedVersionKey);
        QVERIFY(app.connectAnother());
        QCOMPARE(app.scene(1)->pathController()->openFilePath(), at("Hello.txt"));
    }
    QVERIFY(QFile::exists(at("Hello.txt")));
    QVERIFY(QFile::exists(at("Tips & Tricks.txt")));
    QCOMPARE(platform::UserDefaults::standard().stringForKey(LastLaunchedVersionKey),
             ApplicationController::bundleVersion());

    // The user removes the samples; a further window brings none back.
    QVERIFY(QFile::remove(at("Hello.txt")));
    QVERIFY(QFile::remove(at("Tips & Tricks.txt")));
    QVERIFY(app.connectAnother());
    QVERIFY(!QFile::exists(at("Hello.txt")));
    QVERIFY(!QFile::exists(at("Tips & Tricks.txt")));
}

void ScenesTest::backButtonLeadsOutOfASubfolder() {
    TestSandbox sandbox;
    QDir().mkpath(at("Notes"));
    RunningApp app{QByteArray()};
    QVERIFY(app.application->launch());
    SceneController *scene = app.scene(0);
    QVERIFY(scene);
    BrowserViewController *pane = scene->applicationViewController()->primaryBrowser();
    Titlebar *titlebar = pane->browserView()->titlebar();
    QCOMPARE(topPath(pane), QDir::cleanPath(documents()));
    QVERIFY(!titlebar->leftButton());

    QVERIFY(scene->applicationViewController()->openItem(at("Notes"), false));
    Button *back = titlebar->leftButton();
    QVERIFY(back);
    QTRY_VERIFY(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QTRY_COMPARE(topPath(pane), QDir::cleanPath(documents()));
}

void ScenesTest::leavingAndReturningUseTheApplicationsPathController() {
    TestSandbox sandbox;
    qputenv("KELVORA_DEVICE", "phone");
    ShellServices::shared().clear();
    const QString root = documents();
    QDir(root).mkpath(QStringLiteral("Notes/a"));
    QList<FakePathServices *> made;
    ShellServices::shared().makePathController = [&]() {
        auto fake = std::make_unique<FakePathServices>(root);
        made.append(fake.get());
        return fake;
    };
    {
        platform::Application application;
        application.setSupportsScenes(true);
        ApplicationController delegate;
        application.setDelegate(&delegate);
        QVERIFY(application.launch());
        // One path controller in the process: the scene's asks the application's.
        QCOMPARE(made.size(), 1);
        FakePathServices *shared = made[0];
        shared->linked = true;
        shared->automatic = true;
        shared->openFolder = at("Notes/a");
        shared->openFile = at("Notes/f.txt");
        auto *scene =
            dynamic_cast<SceneController *>(application.connectedScenes().value(0)->delegate());
        QVERIFY(scene);

        // The engine has found a folder it asked for there already: no window shows spinners.
        Q_EMIT shared->spinnerWord.announced(false);
        QVERIFY(!scene->bringSyncSpinnerView());
        platform::UserDefaults::standard().removeObject(LastTimeGoneDefaultsKey);
        scene->window()->hide();
        QCOMPARE(shared->queuedFolders, (QStringList{at("Notes/a"), at("Notes")}));
        QVERIFY(platform::UserDefaults::standard().hasStoredValue(LastTimeGoneDefaultsKey));
        QVERIFY(!scene->reenteringForeground());

        scene->window()->show();
        QVERIFY(scene->reenteringForeground());
        QVERIFY(scene->bringSyncSpinnerView());
        QCOMPARE(shared->visibleSyncs, 1);

        // An outside document shown: nothing is queued on leaving.
        scene->setDocumentKind(WindowHost::DocumentKind::Outside);
        shared->queuedFolders.clear();
        scene->window()->hide();
        QVERIFY(shared->queuedFolders.isEmpty());
        application.terminate();
    }
    ShellServices::shared().clear();
    ViewSettings::install(nullptr);
    qunsetenv("KELVORA_DEVICE");
}

QTEST_MAIN(ScenesTest)
#include "tst_scenes.moc"
