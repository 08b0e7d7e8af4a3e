// Window scenes: which sessions connect, what their delegates are told and in which order, and
// how a view finds the delegate of its own window's scene.

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include "TestSandbox.h"

#include <QApplication>
#include <QTest>

using platform::Application;
using platform::Window;
using platform::WindowScene;

namespace {

// One log for the application delegate and every scene delegate, so that order shows.
QStringList g_calls;

class RecordingSceneDelegate : public platform::WindowSceneDelegate {
public:
    explicit RecordingSceneDelegate(QString name)
        : m_name(std::move(name)) {}
    ~RecordingSceneDelegate() override { delete window; }

    void willConnect(WindowScene *scene, const QString &role, const QVariantMap &) override {
        log(QStringLiteral("connect ") + role);
        window = new Window();
        window->setWindowScene(scene);
        window->resize(400, 300);
        window->makeKeyAndVisible();
    }
    void didDisconnect(WindowScene *) override { log(QStringLiteral("disconnect")); }
    void willResignActive(WindowScene *) override { log(QStringLiteral("resign")); }
    void didEnterBackground(WindowScene *) override { log(QStringLiteral("background")); }
    void willEnterForeground(WindowScene *) override { log(QStringLiteral("foreground")); }
    void didBecomeActive(WindowScene *) override { log(QStringLiteral("active")); }
    void openURLContexts(WindowScene *, const QList<QUrl> &urls) override {
        log(QStringLiteral("url ") + urls.value(0).toString());
    }

    Window *window = nullptr;

private:
    void log(const QString &call) { g_calls << m_name + QLatin1Char(' ') + call; }
    QString m_name;
};

class RecordingDelegate : public platform::ApplicationDelegate {
public:
    bool didFinishLaunching(const QVariantMap &) override { return log("launch"); }
    bool openURL(const QUrl &url, const QVariantMap &) override {
        return log("url " + url.toString());
    }
    void willResignActive() override { log("resign"); }
    void didEnterBackground() override { log("background"); }
    void willEnterForeground() override { log("foreground"); }
    void didBecomeActive() override { log("active"); }
    void willTerminate() override { log("terminate"); }
    platform::SceneConfiguration
    configurationForConnectingSceneSession(const QString &role, const QVariantMap &) override {
        if (!declaresDelegate)
            return {QStringLiteral("Plain"), role, {}};
        const QString name = QStringLiteral("scene%1").arg(++made);
        return {QStringLiteral("Default Configuration"), role,
                [name]() { return std::make_unique<RecordingSceneDelegate>(name); }};
    }

    bool declaresDelegate = true;
    int made = 0;

private:
    bool log(const QString &call) {
        g_calls << QStringLiteral("app ") + call;
        return true;
    }
};

RecordingSceneDelegate *sceneDelegate(WindowScene *scene) {
    return static_cast<RecordingSceneDelegate *>(scene->delegate());
}

// An application that declares its scene delegate, launched in a sandbox of its own: the scene
// of its first window is connected.
struct LaunchedWithScenes {
    TestSandbox sandbox;
    Application application;
    RecordingDelegate delegate;
    bool launched = false;

    LaunchedWithScenes() {
        application.setDelegate(&delegate);
        application.setSupportsScenes(true);
        launched = application.launch();
    }
    WindowScene *firstScene() const { return application.connectedScenes().value(0); }
    // A second window, as a user asks for one.
    WindowScene *connectScene() {
        return application.connectScene(platform::WindowSceneSessionRoleApplication);
    }
};

} // namespace

class WindowSceneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { g_calls.clear(); }
    void cleanup() { qunsetenv("KELVORA_SYSTEM_VERSION"); }
    void launchConnectsASceneWhenDeclared_data();
    void launchConnectsASceneWhenDeclared();
    void scenesFollowTheirWindowsAndTheApplication();
    void terminationSendsScenesToTheBackgroundFirst();
    void urlsGoToTheKeyWindowsScene();
    void viewsFindTheDelegateOfTheirOwnWindowsScene();
};

void WindowSceneTest::launchConnectsASceneWhenDeclared_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("declared");
    QTest::addColumn<QStringList>("calls");
    const QStringList withScene{"app launch", "scene1 connect UIWindowSceneSessionRoleApplication",
                                "scene1 foreground", "scene1 active"};
    QTest::newRow("17, declared") << QByteArray("17") << true << withScene;
    QTest::newRow("13, declared") << QByteArray("13") << true << withScene;
    QTest::newRow("12.4, declared")
        << QByteArray("12.4") << true << QStringList{"app launch", "app active"};
    QTest::newRow("17, not declared")
        << QByteArray("17") << false << QStringList{"app launch", "app active"};
}

void WindowSceneTest::launchConnectsASceneWhenDeclared() {
    QFETCH(QByteArray, version);
    QFETCH(bool, declared);
    QFETCH(QStringList, calls);
    TestSandbox sandbox;
    qputenv("KELVORA_SYSTEM_VERSION", version);
    Application application;
    RecordingDelegate delegate;
    application.setDelegate(&delegate);
    application.setSupportsScenes(declared);
    QVERIFY(application.launch());
    QCOMPARE(g_calls, calls);
    QCOMPARE(application.connectedScenes().size(), declared && version != "12.4" ? 1 : 0);
    if (!application.connectedScenes().isEmpty()) {
        WindowScene *scene = application.connectedScenes().first();
        QCOMPARE(scene->activationState(), Application::State::Active);
        QCOMPARE(scene->window(), sceneDelegate(scene)->window);
        QCOMPARE(scene->sessionRole(), platform::WindowSceneSessionRoleApplication);
    }
}

void WindowSceneTest::scenesFollowTheirWindowsAndTheApplication() {
    LaunchedWithScenes app;
    QVERIFY(app.launched);
    WindowScene *first = app.firstScene();
    WindowScene *second = app.connectScene();
    QVERIFY(first && second);
    g_calls.clear();

    // One window hidden: only its scene leaves; the application delegate hears nothing.
    sceneDelegate(second)->window->hide();
    QCOMPARE(g_calls, (QStringList{"scene2 resign", "scene2 background"}));
    QCOMPARE(second->activationState(), Application::State::Background);
    g_calls.clear();

    // The application resigns: the scene still shown resigns, the hidden one stays put.
    app.application.moveToState(Application::State::Inactive);
    QCOMPARE(g_calls, QStringList{"scene1 resign"});
    g_calls.clear();
    app.application.moveToState(Application::State::Active);
    QCOMPARE(g_calls, QStringList{"scene1 active"});
    g_calls.clear();

    sceneDelegate(second)->window->show();
    QCOMPARE(g_calls, (QStringList{"scene2 foreground", "scene2 active"}));
    g_calls.clear();

    // A scene without a window cannot be in the foreground.
    app.delegate.declaresDelegate = false;
    WindowScene *bare = app.application.connectScene(QStringLiteral("role"));
    QVERIFY(bare && !bare->delegate());
    QCOMPARE(bare->activationState(), Application::State::Background);
    QVERIFY(g_calls.isEmpty());
}

void WindowSceneTest::terminationSendsScenesToTheBackgroundFirst() {
    LaunchedWithScenes app;
    QVERIFY(app.launched);
    g_calls.clear();
    app.application.terminate();
    QCOMPARE(g_calls, (QStringList{"scene1 resign", "scene1 background", "scene1 disconnect",
                                   "app terminate"}));
    QVERIFY(app.application.connectedScenes().isEmpty());
    // Nothing more happens once terminated.
    g_calls.clear();
    QVERIFY(!app.application.connectScene(platform::WindowSceneSessionRoleApplication));
    app.application.terminate();
    QVERIFY(g_calls.isEmpty());
}

void WindowSceneTest::urlsGoToTheKeyWindowsScene() {
    LaunchedWithScenes app;
    QVERIFY(app.launched);
    WindowScene *first = app.firstScene();
    WindowScene *second = app.connectScene();
    app.application.setKeyWindow(sceneDelegate(first)->window);
    g_calls.clear();
    QVERIFY(app.application.openURL(QUrl(QStringLiteral("kelvora://one"))));
    app.application.setKeyWindow(sceneDelegate(second)->window);
    QVERIFY(app.application.openURL(QUrl(QStringLiteral("kelvora://two"))));
    QVERIFY(!app.application.openURL(QUrl()));
    QCOMPARE(g_calls, (QStringList{"scene1 url kelvora://one", "scene2 url kelvora://two"}));
}

void WindowSceneTest::viewsFindTheDelegateOfTheirOwnWindowsScene() {
    LaunchedWithScenes app;
    QVERIFY(app.launched);
    WindowScene *first = app.firstScene();
    WindowScene *second = app.connectScene();

    auto *inFirst = new QWidget(sceneDelegate(first)->window);
    auto *deep = new QWidget(new QWidget(sceneDelegate(second)->window));
    QWidget loose;
    Window sceneless;
    auto *inSceneless = new QWidget(&sceneless);
    QCOMPARE(WindowScene::delegateOf(inFirst), first->delegate());
    QCOMPARE(WindowScene::delegateOf(deep), second->delegate());
    QCOMPARE(WindowScene::sceneOf(deep), second);
    QVERIFY(!WindowScene::delegateOf(&loose));
    QVERIFY(!WindowScene::delegateOf(nullptr));
    QVERIFY(!WindowScene::delegateOf(inSceneless));

    // A scene that goes away leaves its window's views with none.
    Window *kept = sceneDelegate(second)->window;
    sceneDelegate(second)->window = nullptr;
    kept->setParent(nullptr);
    delete second;
    QVERIFY(!kept->windowScene());
    QVERIFY(!WindowScene::delegateOf(deep));
    delete kept;
}

QTEST_MAIN(WindowSceneTest)
#include "tst_windowscene.moc"
