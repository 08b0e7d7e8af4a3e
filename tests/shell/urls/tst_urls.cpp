// URL commands, handed-over files, the Dropbox and snippet callbacks, user activities, the
// background-sync wait and the split-view return, on the application delegate's path and in
// window scenes, with real widgets over a real Documents folder.

#include "../FakePathServices.h"

#include "platform/NotificationCenter.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/instance/InstanceClient.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/LaunchArguments.h"
#include "platform/instance/LaunchDispatcher.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/ItemViewController.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/urls/HandedOverFile.h"
#include "shell/urls/IncomingURLHandler.h"
#include "shell/urls/URLCommand.h"
#include "shell/urls/URLFileWriting.h"
#include "shell/urls/UserActivityHandler.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Searchbar.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace shell;

namespace {

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A path controller whose sync can be held running and then reported idle.
class ControllableSync : public QObject, public FakePathServices {
    Q_OBJECT

public:
    using FakePathServices::FakePathServices;

    bool isSyncInProgress() const override { return running; }
    void notifyWhenSyncIdle(QObject *context, std::function<void()> callback) override {
        ++idleRequests;
        if (!running) {
            QTimer::singleShot(0, context, std::move(callback));
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(this, &ControllableSync::idle, context, [connection, callback]() {
            QObject::disconnect(*connection);
            callback();
        });
    }
    void finishSync() {
        running = false;
        Q_EMIT idle();
    }

    bool running = false;
    int idleRequests = 0;

Q_SIGNALS:
    void idle();
};

class RecordingBrowser : public DocumentBrowserScreen {
public:
    static inline QList<QUrl> presented;
    bool showStatusBarD() const override { return false; }
    void setShowStatusBarD(bool) override {}
    void presentDocumentAtURL(const QUrl &url) override { presented.append(url); }
};

// An editing screen over an outside document.
class OutsideEditor : public ItemViewController {
public:
    explicit OutsideEditor(const QString &path)
        : ItemViewController(Kind::File, path) {}
    void dismissAVC() override { ++closed; }
    static inline int closed = 0;
};

class SettingsScreen : public platform::ViewController {
public:
    explicit SettingsScreen(QString name)
        : kind(std::move(name)) {}
    QString kind;
};

// One sandboxed program on a tablet: the application object and its delegate over a path
// controller of the real Documents folder, launched on the path without window scenes (system
// version 12) or with them (17).
struct Program {
    explicit Program(const QByteArray &version = "12", const QByteArray &device = "pad") {
        qputenv("KELVORA_DEVICE", device);
        qputenv("KELVORA_SYSTEM_VERSION", version);
        ShellServices::shared().clear();
        RecordingBrowser::presented.clear();
        root = platform::Sandbox::documentsPath();
        QDir(root).mkpath(QStringLiteral("Notes/Deep"));
        writeFile(at("Notes/Idea.txt"), "idea");
        ShellServices &services = ShellServices::shared();
        services.makePathController = [this]() {
            auto fake = std::make_unique<ControllableSync>(root);
            if (!store)
                store = fake.get();
            return fake;
        };
        services.makeDocumentBrowserViewController = []() -> DocumentBrowserScreen * {
            return new RecordingBrowser();
        };
        controller = std::make_unique<ApplicationController>();
        application.setDelegate(controller.get());
        application.setSupportsScenes(version.toDouble() >= 13);
        application.launch();
    }
    ~Program() {
        application.terminate();
        application.setDelegate(nullptr);
        controller.reset();
        ShellServices::shared().clear();
        ViewSettings::install(nullptr);
        qunsetenv("KELVORA_DEVICE");
        qunsetenv("KELVORA_SYSTEM_VERSION");
    }

    QString at(const QString &relative) const { return QDir(root).filePath(relative); }

    SceneController *scene() const {
        platform::WindowScene *scene = application.connectedScenes().value(0);
        return scene ? dynamic_cast<SceneController *>(scene->delegate()) : nullptr;
    }
    platform::Window *window() const { return scene() ? scene()->window() : controller->window(); }
    ApplicationViewController *rootController() const {
        return scene() ? scene()->applicationViewController()
                       : controller->applicationViewController();
    }
    // The host of the window: the scene's delegate, or the application delegate without scenes.
    WindowHost *host() const {
        return scene() ? static_cast<WindowHost *>(scene()) : controller.get();
    }
    WindowHost::DocumentKind kind() const { return host()->documentKind(); }
    bool open(const QString &url) { return application.openURL(QUrl(url, QUrl::StrictMode)); }
    QStringList primaryStack() const {
        QStringList paths;
        for (ItemViewController *item : rootController()->primaryBrowser()->itemViewControllers())
            paths << QDir(root).relativeFilePath(item->path());
        return paths;
    }
    QString editorPath() const {
        ItemViewController *item =
            rootController()->secondaryBrowser()->currentItemViewController();
        return item ? QDir(root).relativeFilePath(item->path()) : QString();
    }
    // Presses a button of the one visible alert; its message, or a null string when none is up.
    QString answerAlert(const QString &button) {
        const QList<platform::Alert *> alerts = platform::Alert::visibleAlerts();
        if (alerts.size() != 1)
            return {};
        const QString message =
            alerts.first()->alertTitle() + QLatin1Char('|') + alerts.first()->message();
        alerts.first()->pressButton(button);
        return message;
    }

    TestSandbox sandbox;
    QString root;
    platform::Application application;
    ControllableSync *store = nullptr;
    std::unique_ptr<ApplicationController> controller;
};

QString inboxFile(const QString &name, const QByteArray &data) {
    const QString path = QDir(platform::Sandbox::inboxPath()).filePath(name);
    writeFile(path, data);
    return path;
}

} // namespace

class URLsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandsAreTakenApartStrictly_data();
    void commandsAreTakenApartStrictly();
    void percentDecodingIsStrict();
    void appendingKeepsFilesWhole();
    void nextAvailableNamesNeverReplace();
    void commandsWriteAndOpenBelowTheLocalRoot_data();
    void commandsWriteAndOpenBelowTheLocalRoot();
    void createMakesADatedFile();
    void commandsThatDoNotApplyChangeNothingButSayWhy();
    void commandsNeverReachOutsideTheLocalRoot_data();
    void commandsNeverReachOutsideTheLocalRoot();
    void textIsNeverAddedWhereItWouldBeLostOrMixed();
    void dropboxRedirectReportsTheLogin();
    void snippetCallbacksGoToTheSnippetClient();
    void handedOverFileArrivesInDocuments();
    void takenNameAsksBeforeReplacing();
    void handedOverFilesThatAreNotTextAreRefused();
    void activitiesOpenSettingsOrMakeItems();
    void scenesHandleURLsAndActivitiesInTheirOwnWindow();
    void laterLaunchesReachTheRunningProgram();
    void launcherEntryAsksOnlyForWhatIsHandled();
    void backgroundWaitEndsWhenTheSyncIsIdle();
    void sceneWaitsOnlyWhenItQueuedASync();
    void splitViewReturnRebuildsTheRoot_data();
    void splitViewReturnRebuildsTheRoot();
    void splitViewReturnNeverRunsOnAPhone();
};

void URLsTest::commandsAreTakenApartStrictly_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // null: no text
    QTest::addColumn<bool>("refused");
    using K = URLCommand::Kind;
    const QString none;
    QTest::newRow("new") << "kelvora://new" << int(K::NewFile) << QStringList{} << "" << none
                         << false;
    QTest::newRow("new/") << "kelvora://new/" << int(K::NewFile) << QStringList{} << "" << none
                          << false;
    QTest::newRow("new at path") << "kelvora://new/Notes/Idea?body=Hi%20there" << int(K::NewAtPath)
                                 << QStringList{"Notes"} << "Idea"
                                 << "Hi there" << false;
    QTest::newRow("create with body")
        << "kelvora://create?body=Line%201" << int(K::Create) << QStringList{} << ""
        << "Line 1" << false;
    QTest::newRow("create, plus and ampersand stay")
        << "kelvora://create?body=a+b&c=d" << int(K::Create) << QStringList{} << ""
        << "a+b&c=d" << false;
    QTest::newRow("create, other query")
        << "kelvora://create?text=x" << int(K::Create) << QStringList{} << "" << none << false;
    QTest::newRow("search") << "kelvora://search/plans%20b" << int(K::Search) << QStringList{}
                            << "plans b" << none << false;
    QTest::newRow("open with append") << "kelvora://open/Notes/Deep/idea?append=More"
                                      << int(K::Open) << QStringList{"Notes", "Deep"} << "idea"
                                      << "More" << false;
    QTest::newRow("empty names dropped") << "kelvora://open//Notes//idea/" << int(K::Open)
                                         << QStringList{"Notes"} << "idea" << none << false;
    QTest::newRow("any scheme") << "other://new" << int(K::NewFile) << QStringList{} << "" << none
                                << false;
    QTest::newRow("not a command")
        << "kelvora://other" << int(K::NotACommand) << QStringList{} << "" << none << false;
    QTest::newRow("composed names") << "kelvora://new/Cafe%CC%81" << int(K::NewAtPath)
                                    << QStringList{} << "Caf\u00e9" << none << false;
    QTest::newRow("dot dot") << "kelvora://new/../x" << int(K::NewAtPath) << QStringList{} << ""
                             << none << true;
    QTest::newRow("encoded dot dot")
        << "kelvora://open/%2E%2E/x" << int(K::Open) << QStringList{} << "" << none << true;
    QTest::newRow("dot") << "kelvora://new/./x" << int(K::NewAtPath) << QStringList{} << "" << none
                         << true;
    QTest::newRow("encoded slash")
        << "kelvora://new/a%2F..%2Fb" << int(K::NewAtPath) << QStringList{} << "" << none << true;
    QTest::newRow("control character")
        << "kelvora://new/a%0Ab" << int(K::NewAtPath) << QStringList{} << "" << none << true;
    QTest::newRow("NUL") << "kelvora://new/a%00b" << int(K::NewAtPath) << QStringList{} << ""
                         << none << true;
    QTest::newRow("name not UTF-8")
        << "kelvora://new/%FF" << int(K::NewAtPath) << QStringList{} << "" << none << true;
    QTest::newRow("body cut in a character")
        << "kelvora://create?body=%E2%82" << int(K::Create) << QStringList{} << "" << none << true;
    QTest::newRow("name too long") << "kelvora://new/" + QString(256, QLatin1Char('a'))
                                   << int(K::NewAtPath) << QStringList{} << "" << none << true;
    QTest::newRow("search dot dot")
        << "kelvora://search/.." << int(K::Search) << QStringList{} << "" << none << true;
}

void URLsTest::commandsAreTakenApartStrictly() {
    QFETCH(QString, url);
    QFETCH(int, kind);
    QFETCH(QStringList, folders);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    const QUrl parsed(url, QUrl::StrictMode);
    QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
    const URLCommand command = URLCommand::parse(parsed);
    QCOMPARE(int(command.kind()), kind);
    QCOMPARE(command.isRefused(), refused);
    if (refused) {
        QVERIFY(!command.error().description().isEmpty());
        return;
    }
    QCOMPARE(command.folderComponents(), folders);
    QCOMPARE(command.name(), name);
    QCOMPARE(command.hasText(), !text.isNull());
    if (!text.isNull())
        QCOMPARE(command.text(), text);
}

void URLsTest::percentDecodingIsStrict() {
    bool ok = false;
    QCOMPARE(URLCommand::percentDecoded(u"a%20b%C3%A9", &ok), QStringLiteral("a b\u00e9"));
    QVERIFY(ok);
    QCOMPARE(URLCommand::percentDecoded(u"\u00e9%F0%9F%98%80", &ok),
             QStringLiteral("\u00e9\U0001F600"));
    QVERIFY(ok);
    for (const char16_t *bad : {u"%", u"%4", u"%zz", u"%C3", u"%C3%28", u"%ED%A0%80"}) {
        URLCommand::percentDecoded(bad, &ok);
        QVERIFY2(!ok, qPrintable(QString::fromUtf16(bad)));
    }
}

void URLsTest::appendingKeepsFilesWhole() {
    TestSandbox sandbox;
    const QString folder = QDir(sandbox.path()).filePath(QStringLiteral("f"));
    QDir().mkpath(folder);
    const QString fresh = QDir(folder).filePath(QStringLiteral("new.txt"));
    QVERIFY(URLFileWriting::append(QStringLiteral("Caf\u00e9"), fresh, QStringConverter::Utf8));
    QVERIFY(URLFileWriting::append(QStringLiteral("\nmore"), fresh, QStringConverter::Utf8));
    QCOMPARE(contents(fresh), QByteArray("Caf\xc3\xa9\nmore"));
    // With a byte-order mark the file stays UTF-8 and keeps it.
    const QString marked = QDir(folder).filePath(QStringLiteral("bom.txt"));
    writeFile(marked, "\xef\xbb\xbfx");
    QVERIFY(URLFileWriting::append(QStringLiteral("y"), marked, QStringConverter::Utf8));
    QCOMPARE(contents(marked), QByteArray("\xef\xbb\xbfxy"));

    struct Case {
        QString path;
        QByteArray before;
    };
    const QList<Case> refused = {
        {QDir(folder).filePath(QStringLiteral("utf16.txt")), QByteArray("\xff\xfex\0", 4)},
        {QDir(folder).filePath(QStringLiteral("cp1252.txt")), QByteArray("caf\xe9")},
        {QDir(folder).filePath(QStringLiteral("binary.bin")), QByteArray("\x89PNG\0\xff", 6)},
    };
    for (const Case &each : refused) {
        writeFile(each.path, each.before);
        platform::Error error;
        QVERIFY(!URLFileWriting::append(QStringLiteral("z"), each.path, QStringConverter::Utf8,
                                        &error));
        QVERIFY(!error.description().isEmpty());
        QCOMPARE(contents(each.path), each.before);
    }
    // No missing folder is made; a folder is not a file.
    platform::Error error;
    QVERIFY(!URLFileWriting::append(QStringLiteral("z"),
                                    QDir(folder).filePath(QStringLiteral("missing/x.txt")),
                                    QStringConverter::Utf8, &error));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("missing"))));
    QVERIFY(!URLFileWriting::append(QStringLiteral("z"), folder, QStringConverter::Utf8, &error));
    // Nothing temporary is left behind.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!name.endsWith(QStringLiteral(".tmp")), qPrintable(name));
}

void URLsTest::nextAvailableNamesNeverReplace() {
    TestSandbox sandbox;
    const QString stem = QDir(sandbox.path()).filePath(QStringLiteral("Plan"));
    QCOMPARE(URLFileWriting::getNextAvailableFileName(stem, QStringLiteral("txt")),
             stem + QStringLiteral(".txt"));
    writeFile(stem + QStringLiteral(".txt"), "");
    writeFile(stem + QStringLiteral("-1.txt"), "");
    QCOMPARE(URLFileWriting::getNextAvailableFileName(stem, QStringLiteral("txt")),
             stem + QStringLiteral("-2.txt"));
    // A name without extension gets no trailing dot.
    writeFile(stem, "");
    QCOMPARE(URLFileWriting::getNextAvailableFileName(stem, QString()),
             stem + QStringLiteral("-1"));
    // With every number taken there is no free name.
    for (int number = 2; number <= URLFileWriting::LastNumberTried; ++number)
        writeFile(stem + QStringLiteral("-%1.txt").arg(number), "");
    QVERIFY(URLFileWriting::getNextAvailableFileName(stem, QStringLiteral("txt")).isNull());
    // A name as long as a name may be leaves room for its number by shortening the stem, and is
    // one that can be made; a character taking several bytes is dropped whole.
    for (const QString &longStem : {QString(251, u'L'), QString(125, u'é') + u'x'}) {
        const QString taken = QDir(sandbox.path()).filePath(longStem);
        writeFile(taken + QStringLiteral(".txt"), "first");
        const QString next = URLFileWriting::getNextAvailableFileName(taken, QStringLiteral("txt"));
        const QString name = QFileInfo(next).fileName();
        QVERIFY2(name.toUtf8().size() <= 255 && name.endsWith(QStringLiteral("-1.txt")),
                 qPrintable(name));
        QVERIFY(longStem.startsWith(name.chopped(6)));
        QVERIFY2(URLFileWriting::writeAtomically("second", next, false), qPrintable(name));
        QCOMPARE(contents(taken + QStringLiteral(".txt")), QByteArray("first"));
    }
    // Atomic writes replace only when asked.
    QVERIFY(!URLFileWriting::writeAtomically("new", stem + QStringLiteral(".txt"), false));
    QCOMPARE(contents(stem + QStringLiteral(".txt")), QByteArray());
    QVERIFY(URLFileWriting::writeAtomically("new", stem + QStringLiteral(".txt"), true));
    QCOMPARE(contents(stem + QStringLiteral(".txt")), QByteArray("new"));
}

void URLsTest::commandsWriteAndOpenBelowTheLocalRoot_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<QString>("file");    // the file opened beside the list
    QTest::addColumn<QByteArray>("text"); // its contents afterwards
    QTest::newRow("new at path makes the file")
        << "kelvora://new/Notes/Plan?body=Hi%20there" << QStringList{".", "Notes"}
        << "Notes/Plan.txt" << QByteArray("Hi there");
    QTest::newRow("new at path extends the file")
        << "kelvora://new/Notes/Idea.txt?body=%0Amore" << QStringList{".", "Notes"}
        << "Notes/Idea.txt" << QByteArray("idea\nmore");
    QTest::newRow("new at path in the root")
        << "kelvora://new/Top" << QStringList{"."} << "Top.txt" << QByteArray();
    QTest::newRow("open ignores case and adds the extension")
        << "kelvora://open/Notes/IDEA?append=More%20%F0%9F%98%80" << QStringList{".", "Notes"}
        << "Notes/Idea.txt" << QByteArray("idea\nMore \xf0\x9f\x98\x80");
    QTest::newRow("open a deeper folder")
        << "kelvora://open/Notes/deep" << QStringList{".", "Notes", "Notes/Deep"} << ""
        << QByteArray();
}

void URLsTest::commandsWriteAndOpenBelowTheLocalRoot() {
    QFETCH(QString, url);
    QFETCH(QStringList, stack);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    Program program;
    program.host()->setDocumentKind(WindowHost::DocumentKind::Outside);
    QVERIFY(program.open(url));
    QCOMPARE(program.kind(), WindowHost::DocumentKind::Local);
    QCOMPARE(program.window()->rootViewController(), program.rootController());
    QCOMPARE(program.primaryStack(), stack);
    if (!file.isEmpty()) {
        QCOMPARE(program.editorPath(), file);
        QCOMPARE(contents(program.at(file)), text);
    }
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
}

void URLsTest::createMakesADatedFile() {
    Program program;
    program.store->defaultType = QStringLiteral("md");
    QVERIFY(program.open(QStringLiteral("kelvora://create?body=Line%201")));
    const QStringList made =
        QDir(program.root).entryList({QStringLiteral("Untitled-*")}, QDir::Files);
    QCOMPARE(made.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^Untitled-\\d{4}-\\d\\d-\\d\\d \\d{6}\\.md$"))
                 .match(made.first())
                 .hasMatch(),
             qPrintable(made.first()));
    QCOMPARE(contents(program.at(made.first())), QByteArray("Line 1"));
    QCOMPARE(program.editorPath(), made.first());
}

// A command that is no command, or that finds nothing to open, leaves the window as it was (the
// document browser here) and says why; nothing is written.
void URLsTest::commandsThatDoNotApplyChangeNothingButSayWhy() {
    Program program;
    auto *browser = new RecordingBrowser();
    program.window()->setRootViewController(browser);
    program.host()->setDocumentKind(WindowHost::DocumentKind::Outside);
    const struct {
        QString url;
        QString said;
    } refused[] = {
        {QStringLiteral("kelvora://other"), QStringLiteral("not a command Kelvora knows")},
        {QStringLiteral("kelvora://open/Notes/missing?append=words"),
         QStringLiteral("There is no document “Notes/missing” to open.")},
        {QStringLiteral("kelvora://open"), QStringLiteral("it names no file")},
    };
    for (const auto &each : refused) {
        QVERIFY(!program.open(each.url));
        QCOMPARE(program.window()->rootViewController(), browser);
        QCOMPARE(program.kind(), WindowHost::DocumentKind::Outside);
        const QString said = program.answerAlert(QStringLiteral("OK"));
        QVERIFY2(said.contains(each.said), qPrintable(each.url + u'|' + said));
    }
    QVERIFY(!QFileInfo::exists(program.at("Notes/missing.txt")));
    QVERIFY(!QFileInfo::exists(program.at("Notes/missing")));
    // A command carried out shows the root controller.
    QVERIFY(program.open(QStringLiteral("kelvora://search/plans")));
    QCOMPARE(program.window()->rootViewController(), program.rootController());
    QCOMPARE(program.kind(), WindowHost::DocumentKind::Local);
    QCOMPARE(program.primaryStack(), QStringList{"."});
    delete browser;
}

void URLsTest::commandsNeverReachOutsideTheLocalRoot_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("dot dot") << "kelvora://new/../outside/x?body=y";
    QTest::newRow("encoded dot dot") << "kelvora://new/%2E%2E/outside/x?body=y";
    QTest::newRow("through a link") << "kelvora://new/link/x?body=y";
    QTest::newRow("open through a link") << "kelvora://open/link/target?append=y";
    QTest::newRow("open a linked file") << "kelvora://open/escape?append=y";
}

void URLsTest::commandsNeverReachOutsideTheLocalRoot() {
    QFETCH(QString, url);
    Program program;
    const QString outside = QDir(program.sandbox.path()).filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    writeFile(QDir(outside).filePath(QStringLiteral("target.txt")), "secret");
    QVERIFY(QFile::link(outside, program.at("link")));
    QVERIFY(QFile::link(QDir(outside).filePath(QStringLiteral("target.txt")),
                        program.at("escape.txt")));
    QVERIFY(!program.open(url));
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{"target.txt"});
    QCOMPARE(contents(QDir(outside).filePath(QStringLiteral("target.txt"))), QByteArray("secret"));
    const QString message = program.answerAlert(QStringLiteral("OK"));
    QVERIFY2(message.contains(QStringLiteral("outside the Documents folder")), qPrintable(message));
}

void URLsTest::textIsNeverAddedWhereItWouldBeLostOrMixed() {
    Program program;
    // A missing folder: nothing is written, and the sender learns it did not work.
    QVERIFY(!program.open(QStringLiteral("kelvora://new/Nowhere/Idea?body=Hi")));
    QVERIFY(!QFileInfo::exists(program.at("Nowhere")));
    QVERIFY(program.answerAlert(QStringLiteral("OK")).contains(QStringLiteral("Nowhere")));
    // A file in another encoding is left as it was.
    const QByteArray utf16("\xff\xfeH\0i\0", 6);
    writeFile(program.at("Notes/Wide.txt"), utf16);
    QVERIFY(!program.open(QStringLiteral("kelvora://open/Notes/Wide?append=x")));
    QCOMPARE(contents(program.at("Notes/Wide.txt")), utf16);
    QVERIFY(!program.answerAlert(QStringLiteral("OK")).isNull());
    // Malformed text is refused before anything is made.
    QVERIFY(!program.open(QStringLiteral("kelvora://new/Notes/Bad?body=%FF")));
    QVERIFY(!QFileInfo::exists(program.at("Notes/Bad.txt")));
    QVERIFY(program.answerAlert(QStringLiteral("OK")).contains(QStringLiteral("UTF-8")));
    // A command without a name names no file.
    QVERIFY(!program.open(QStringLiteral("kelvora://new//?body=x")));
    QVERIFY(!program.answerAlert(QStringLiteral("OK")).isNull());
}

void URLsTest::dropboxRedirectReportsTheLogin() {
    Program program;
    QList<std::function<void(bool)>> waiting;
    ShellServices::shared().handleDropboxRedirectURL =
        [&waiting](const QUrl &url, std::function<void(bool)> completion) {
            if (url.path() != QStringLiteral("/oauth-redirect"))
                return false;
            waiting << std::move(completion);
            return true;
        };
    int posted = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, DropboxLoginSuccessNotification, nullptr,
        [&posted](const platform::Notification &) { ++posted; });

    QVERIFY(program.open(QStringLiteral("http://127.0.0.1:5000/oauth-redirect?code=a&state=b")));
    QVERIFY(program.open(QStringLiteral("http://127.0.0.1:5000/oauth-redirect?error=x")));
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(posted, 0);
    waiting.at(0)(true);
    QCOMPARE(posted, 1);
    QCOMPARE(program.store->loginSuccesses, 1);
    waiting.at(1)(false);
    QCOMPARE(posted, 1);
    QCOMPARE(program.store->loginFailures, 1);
    // Anything else is a command (here one that does not apply).
    QVERIFY(!program.open(QStringLiteral("http://127.0.0.1:5000/other")));
}

void URLsTest::snippetCallbacksGoToTheSnippetClient() {
    Program program;
    QList<QUrl> offered;
    bool accept = true;
    ShellServices::shared().handleSnippetCallbackURL = [&](const QUrl &url) {
        offered << url;
        return accept;
    };
    QVERIFY(program.open(QStringLiteral("kelvora-get-snippets-xc://x-callback-url/snippets")));
    accept = false;
    // Not taken: it goes on like any other URL (and is no command).
    QVERIFY(!program.open(QStringLiteral("kelvora-get-snippets-xc://x-callback-url/other")));
    QVERIFY(program.answerAlert(QStringLiteral("OK")).contains(QStringLiteral("not a command")));
    QCOMPARE(offered.size(), 2);
    // Other schemes never reach the snippet client.
    program.open(QStringLiteral("kelvora://new"));
    QCOMPARE(offered.size(), 2);
}

void URLsTest::handedOverFileArrivesInDocuments() {
    Program program;
    const QString handed = inboxFile(QStringLiteral("Plan.txt"), "plan");
    program.window()->setRootViewController(program.rootController());
    QVERIFY(program.application.openURL(QUrl::fromLocalFile(handed)));
    // A fresh browser screen became the root and presents the copy in Documents.
    QVERIFY(dynamic_cast<RecordingBrowser *>(program.window()->rootViewController()));
    QCOMPARE(RecordingBrowser::presented, QList<QUrl>{QUrl::fromLocalFile(program.at("Plan.txt"))});
    QCOMPARE(contents(program.at("Plan.txt")), QByteArray("plan"));
    QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
    QVERIFY(!HandedOverFile::isInInbox(program.at("Plan.txt")));
    // A folder of Documents named "Inbox" is an ordinary folder.
    QVERIFY(!HandedOverFile::isInInbox(program.at("Inbox/x.txt")));
}

void URLsTest::takenNameAsksBeforeReplacing() {
    Program program;
    // Replace keeps the old file in the trash: the test's own.
    const OwnTrash trash(program.sandbox);
    const mode_t umask = ::umask(022);
    const auto restored = qScopeGuard([umask] { ::umask(umask); });
    // Documents kept from others, and a file handed over that is: what is written stays so.
    const auto keptFromOthers = [](const QString &path) {
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    };
    writeFile(program.at("Plan.txt"), "mine");
    QVERIFY(keptFromOthers(program.at("Plan.txt")));
    writeFile(program.at("Plan-1.txt"), "mine too");
    struct Case {
        QString button;
        QString written;
        QByteArray expected;
    };
    for (const Case &each :
         {Case{QStringLiteral("Stop"), QString(), QByteArray()},
          Case{QStringLiteral("Keep Both"), QStringLiteral("Plan-2.txt"), QByteArray("theirs")},
          Case{QStringLiteral("Replace"), QStringLiteral("Plan.txt"), QByteArray("theirs")}}) {
        RecordingBrowser::presented.clear();
        const QString handed = inboxFile(QStringLiteral("Plan.txt"), "theirs");
        QVERIFY(keptFromOthers(handed));
        QVERIFY(program.application.openURL(QUrl::fromLocalFile(handed)));
        // The Inbox is gone before the answer; nothing was written yet.
        QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
        QCOMPARE(contents(program.at("Plan.txt")), QByteArray("mine"));
        const QList<platform::Alert *> alerts = platform::Alert::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->alertTitle(), QStringLiteral("Plan already exist"));
        QCOMPARE(alerts.first()->actionTitles(), (QStringList{"Replace", "Keep Both", "Stop"}));
        QVERIFY(alerts.first()->pressButton(each.button));
        if (each.written.isNull()) {
            QVERIFY(RecordingBrowser::presented.isEmpty());
            QCOMPARE(QDir(program.root).entryList({QStringLiteral("Plan*")}, QDir::Files).size(),
                     2);
            continue;
        }
        QCOMPARE(contents(program.at(each.written)), each.expected);
        QCOMPARE(QFileInfo(program.at(each.written)).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(RecordingBrowser::presented,
                 QList<QUrl>{QUrl::fromLocalFile(program.at(each.written))});
    }
    QCOMPARE(contents(program.at("Plan-1.txt")), QByteArray("mine too"));

    // A file outside the Inbox meets its own path: "Keep Both" copies it beside itself.
    const QString outside = QDir(program.sandbox.path()).filePath(QStringLiteral("out/Note.txt"));
    writeFile(outside, "note");
    QVERIFY(program.application.openURL(QUrl::fromLocalFile(outside)));
    QVERIFY(program.answerAlert(QStringLiteral("Keep Both")).startsWith(QStringLiteral("Note ")));
    QCOMPARE(contents(QFileInfo(outside).dir().filePath(QStringLiteral("Note-1.txt"))),
             QByteArray("note"));
    QCOMPARE(contents(outside), QByteArray("note"));
}

void URLsTest::handedOverFilesThatAreNotTextAreRefused() {
    Program program;
    QVERIFY(program.application.openURL(
        QUrl::fromLocalFile(inboxFile(QStringLiteral("image.txt"), QByteArray("\x89PNG\0\0", 6)))));
    QVERIFY(!QFileInfo::exists(program.at("image.txt")));
    QVERIFY(RecordingBrowser::presented.isEmpty());
    QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
    QVERIFY(program.answerAlert(QStringLiteral("OK")).contains(QStringLiteral("not a text file")));
    // A file that is gone by the time it is handled.
    QVERIFY(program.application.openURL(
        QUrl::fromLocalFile(QDir(program.sandbox.path()).filePath(QStringLiteral("gone.txt")))));
    QVERIFY(!program.answerAlert(QStringLiteral("OK")).isNull());
}

void URLsTest::activitiesOpenSettingsOrMakeItems() {
    Program program;
    ShellServices &services = ShellServices::shared();
    services.viewControllerForDisplayingFCSettings = []() -> platform::ViewController * {
        return new SettingsScreen(QStringLiteral("fc"));
    };
    services.viewControllerForDisplayingSettings = []() -> platform::ViewController * {
        return new SettingsScreen(QStringLiteral("root"));
    };
    platform::ViewController *root = program.window()->rootViewController();
    QVERIFY(program.application.continueUserActivity(
        {QStringLiteral("com.zt.Corvane.openFCSettings")}));
    auto *shown = dynamic_cast<SettingsScreen *>(root->presentedViewController());
    QVERIFY(shown && shown->kind == QStringLiteral("fc"));
    QCOMPARE(program.window()->rootViewController(), root);
    root->dismissViewController(false);
    // Without its screen in this build, the Advanced settings activity changes nothing.
    QVERIFY(program.application.continueUserActivity(
        {QStringLiteral("com.zt.Corvane.openADSettings")}));
    QVERIFY(!root->presentedViewController());

    // A new file: the browser screen becomes the root and presents the new item.
    program.host()->setDocumentKind(WindowHost::DocumentKind::Outside);
    writeFile(program.at("Notes/Untitled.txt"), "");
    program.store->createdPath = program.at("Notes/Untitled.txt");
    QVERIFY(program.application.continueUserActivity({QStringLiteral("com.zt.Corvane.newFile")}));
    QVERIFY(dynamic_cast<RecordingBrowser *>(program.window()->rootViewController()));
    QCOMPARE(program.kind(), WindowHost::DocumentKind::Local);
    QCOMPARE(RecordingBrowser::presented,
             QList<QUrl>{QUrl::fromLocalFile(program.at("Notes/Untitled.txt"))});
    QVERIFY(platform::Alert::visibleAlerts().isEmpty());

    // A failed creation is shown.
    program.store->createError =
        platform::Error(platform::CocoaErrorDomain, 640, QStringLiteral("The disk is full."));
    QVERIFY(program.application.continueUserActivity({QStringLiteral("com.zt.Corvane.newFolder")}));
    QCOMPARE(RecordingBrowser::presented.size(), 1);
    QVERIFY(program.answerAlert(QStringLiteral("OK")).contains(QStringLiteral("disk is full")));
    // An unknown type still counts as handled.
    QVERIFY(program.application.continueUserActivity({QStringLiteral("com.zt.Corvane.openFile")}));
    QCOMPARE(RecordingBrowser::presented.size(), 1);
}

void URLsTest::scenesHandleURLsAndActivitiesInTheirOwnWindow() {
    Program program("17");
    SceneController *scene = program.scene();
    QVERIFY(scene);
    scene->setDocumentKind(WindowHost::DocumentKind::Outside);
    const WindowHost::DocumentKind delegateBefore = program.controller->documentKind();
    QVERIFY(program.open(QStringLiteral("kelvora://new/Notes/Scene?body=s")));
    QCOMPARE(scene->documentKind(), WindowHost::DocumentKind::Local);
    QCOMPARE(program.controller->documentKind(), delegateBefore);
    QCOMPARE(program.window(), scene->window());
    QCOMPARE(program.editorPath(), QStringLiteral("Notes/Scene.txt"));
    QCOMPARE(contents(program.at("Notes/Scene.txt")), QByteArray("s"));

    // A handed-over file while the scene's browser screen shows an outside document's editor:
    // the editor's document is closed first, then a fresh browser screen replaces the root.
    auto *browser = new RecordingBrowser();
    browser->setParent(scene);
    scene->window()->setRootViewController(browser);
    // As the browser screen shows one: the root controller in a navigation controller presented
    // over it.
    auto *navigation = new platform::NavigationController(new platform::ViewController());
    browser->presentViewController(navigation, false);
    navigation->pushViewController(scene->applicationViewController(), false);
    BrowserViewController *primary = scene->applicationViewController()->primaryBrowser();
    primary->beginUpdates();
    primary->push(new OutsideEditor(QDir(program.sandbox.path()).filePath(QStringLiteral("o.txt"))),
                  false);
    primary->endUpdates(false);
    OutsideEditor::closed = 0;
    QVERIFY(program.application.openURL(
        QUrl::fromLocalFile(inboxFile(QStringLiteral("Scene.txt"), "handed"))));
    platform::ViewController *now = scene->window()->rootViewController();
    QVERIFY(dynamic_cast<RecordingBrowser *>(now) && now != browser);
    QCOMPARE(OutsideEditor::closed, 1);
    QCOMPARE(RecordingBrowser::presented,
             QList<QUrl>{QUrl::fromLocalFile(program.at("Scene.txt"))});

    // Activities reach the scene too.
    program.store->createdPath = program.at("Notes/Idea.txt");
    QVERIFY(program.application.continueUserActivity({QStringLiteral("com.zt.Corvane.newFile")}));
    QCOMPARE(RecordingBrowser::presented.size(), 2);
}

void URLsTest::laterLaunchesReachTheRunningProgram() {
    Program program;
    platform::InstanceServer server;
    server.setHandler([&program](const platform::LaunchMessage &message) {
        return platform::LaunchDispatcher::dispatch(message, program.application);
    });
    const QString name = QDir(program.sandbox.path()).filePath(QStringLiteral("k.socket"));
    QVERIFY(server.listen(name));
    const QString elsewhere = QDir(program.sandbox.path()).filePath(QStringLiteral("mail"));
    writeFile(QDir(elsewhere).filePath(QStringLiteral("Letter.txt")), "dear");

    platform::LaunchReply reply;
    std::atomic<bool> done{false};
    platform::InstanceClient::Outcome outcome = platform::InstanceClient::Outcome::Failed;
    std::thread launch([&]() {
        outcome = platform::InstanceClient::send(
            name,
            {elsewhere,
             {QStringLiteral("kelvora://new/Notes/Sent?body=from%20afar"),
              QStringLiteral("Letter.txt"), QStringLiteral("kelvora://new/../x")}},
            &reply);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&]() { return done.load(); }, 20000);
    launch.join();
    QVERIFY(finished);
    QCOMPARE(outcome, platform::InstanceClient::Outcome::Delivered);
    QCOMPARE(contents(program.at("Notes/Sent.txt")), QByteArray("from afar"));
    QCOMPARE(contents(program.at("Letter.txt")), QByteArray("dear"));
    QCOMPARE(contents(QDir(elsewhere).filePath(QStringLiteral("Letter.txt"))), QByteArray("dear"));
    // The refused command is reported back.
    QVERIFY(!reply.handled);
    QCOMPARE(reply.errors.size(), 1);
}

void URLsTest::launcherEntryAsksOnlyForWhatIsHandled() {
    QFile entry(QDir(qEnvironmentVariable("KELVORA_SOURCE_DIR"))
                    .filePath(QStringLiteral("resources/desktop/kelvora.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList handled = {UserActivityHandler::NewFileActivityType,
                                 UserActivityHandler::NewFolderActivityType,
                                 UserActivityHandler::OpenSettingsActivityType,
                                 UserActivityHandler::OpenFCSettingsActivityType,
                                 UserActivityHandler::OpenADSettingsActivityType};
    QStringList activities;
    QStringList mimeTypes;
    int launches = 0;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("MimeType=")))
            mimeTypes = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!line.startsWith(QStringLiteral("Exec=")))
            continue;
        ++launches;
        QStringList arguments = line.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(arguments.takeFirst(), QStringLiteral("kelvora"));
        arguments.removeAll(QStringLiteral("%U"));
        const platform::LaunchArguments::Result parsed =
            platform::LaunchArguments::parse(arguments, QStringLiteral("/"));
        QVERIFY2(parsed.errors.isEmpty(), qPrintable(line));
        for (const platform::LaunchRequest &request : parsed.requests)
            activities << request.activityType;
    }
    QCOMPARE(launches, 6);
    QCOMPARE(activities, handled);
    QVERIFY(mimeTypes.contains(QStringLiteral("x-scheme-handler/kelvora")));
    QVERIFY(mimeTypes.contains(QStringLiteral("x-scheme-handler/") +
                               IncomingURLHandler::SnippetCallbackScheme));
}

void URLsTest::backgroundWaitEndsWhenTheSyncIsIdle() {
    Program program;
    program.store->linked = true;
    program.store->automatic = true;
    program.store->running = true;
    program.host()->setDocumentKind(WindowHost::DocumentKind::Local);
    program.window()->setRootViewController(program.rootController());
    program.application.moveToState(platform::Application::State::Background);
    QCOMPARE(program.store->visibleSyncs, 1);
    QCOMPARE(program.application.backgroundTaskCount(), 1);
    QVERIFY(!program.controller->reenteringForeground());
    // Nothing polls: a single request to hear of the idle sync, however long it runs.
    QTest::qWait(50);
    QCOMPARE(program.store->idleRequests, 1);
    QCOMPARE(program.application.backgroundTaskCount(), 1);
    program.store->finishSync();
    QCOMPARE(program.application.backgroundTaskCount(), 0);

    // Back in the foreground while a sync runs: the task ends at once, the sync goes on.
    program.application.moveToState(platform::Application::State::Active);
    program.store->running = true;
    program.application.moveToState(platform::Application::State::Background);
    QCOMPARE(program.application.backgroundTaskCount(), 1);
    program.application.moveToState(platform::Application::State::Active);
    QVERIFY(program.controller->reenteringForeground());
    QCOMPARE(program.application.backgroundTaskCount(), 0);
    QVERIFY(program.store->running);
    // A late idle report of that wait ends nothing of a newer one.
    program.application.moveToState(platform::Application::State::Background);
    program.store->finishSync();
    QCOMPARE(program.application.backgroundTaskCount(), 0);

    // The background time runs out first.
    program.application.moveToState(platform::Application::State::Active);
    program.application.setBackgroundTimeAllowance(20);
    program.store->running = true;
    program.application.moveToState(platform::Application::State::Background);
    QCOMPARE(program.application.backgroundTaskCount(), 1);
    QTRY_COMPARE(program.application.backgroundTaskCount(), 0);
}

void URLsTest::sceneWaitsOnlyWhenItQueuedASync() {
    Program program("17");
    SceneController *scene = program.scene();
    program.store->running = true;
    scene->window()->hide();
    QCOMPARE(scene->window()->windowScene()->activationState(),
             platform::Application::State::Background);
    QCOMPARE(program.application.backgroundTaskCount(), 0);
    scene->window()->show();
    program.store->linked = true;
    program.store->automatic = true;
    // A document of Documents is shown, as the document browser marks the window when it
    // presents one (until then the window leaves without a sync).
    scene->window()->hide();
    QVERIFY(program.store->queuedFolders.isEmpty());
    scene->window()->show();
    scene->setDocumentKind(WindowHost::DocumentKind::Local);
    // The scene remembers its folder through the application's path controller (and no file:
    // the first launch remembered a sample).
    scene->pathController()->setOpenFolderPath(program.at("Notes"), scene->rememberingWindow());
    scene->pathController()->setOpenFilePath(QString());
    QCOMPARE(program.store->openFolder, program.at("Notes"));
    scene->window()->hide();
    QCOMPARE(program.store->queuedFolders, QStringList{program.at("Notes")});
    QCOMPARE(program.application.backgroundTaskCount(), 1);
    program.store->finishSync();
    QCOMPARE(program.application.backgroundTaskCount(), 0);

    // A lock component with a passcode puts its splash screen over the window.
    ShellServices::shared().lockComponentHasPasscode = []() { return true; };
    ShellServices::shared().makeLockSplashViewController = []() -> platform::ViewController * {
        return new SettingsScreen(QStringLiteral("splash"));
    };
    scene->window()->show();
    scene->window()->hide();
    auto *splash = dynamic_cast<SettingsScreen *>(
        scene->window()->rootViewController()->presentedViewController());
    QVERIFY(splash && splash->kind == QStringLiteral("splash"));
}

void URLsTest::splitViewReturnRebuildsTheRoot_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("file");
    QTest::newRow("application, folder") << QByteArray("12") << false;
    QTest::newRow("application, file") << QByteArray("12") << true;
    QTest::newRow("scene, folder") << QByteArray("17") << false;
    QTest::newRow("scene, file") << QByteArray("17") << true;
}

void URLsTest::splitViewReturnRebuildsTheRoot() {
    QFETCH(QByteArray, version);
    QFETCH(bool, file);
    Program program(version);
    const bool scene = program.scene() != nullptr;
    WindowHost::SplitViewLatch &latch = program.host()->splitViewLatch();
    platform::Window *window = program.window();
    window->show();
    program.host()->setDocumentKind(WindowHost::DocumentKind::Local);
    window->setRootViewController(program.rootController());
    PathServices *remembered =
        scene ? program.scene()->pathController() : program.controller->pathController();
    remembered->setOpenFolderPath(program.at("Notes"), program.host()->rememberingWindow());

    // Narrow (split view): resigning records the primary pane's item and arms the latch.
    window->resize(500, 700);
    QVERIFY(!window->fillsScreen());
    ApplicationViewController *before = program.rootController();
    QVERIFY(before->openItem(program.at(file ? "Notes/Idea.txt" : "Notes/Deep"), false));
    program.application.moveToState(platform::Application::State::Inactive);
    QVERIFY(latch.armed);
    QCOMPARE(latch.path, program.at(file ? "Notes/Idea.txt" : "Notes/Deep"));
    QVERIFY(before->primaryBrowser()->browserView()->searchbar()->isHidden());

    // Back to full screen: one return, then the latch is disarmed.
    window->resize(1024, 700);
    program.application.moveToState(platform::Application::State::Active);
    QVERIFY(!latch.armed);
    ApplicationViewController *after = program.rootController();
    QVERIFY(after && after != before);
    if (file) {
        QVERIFY(dynamic_cast<RecordingBrowser *>(window->rootViewController()));
        QCOMPARE(RecordingBrowser::presented,
                 QList<QUrl>{QUrl::fromLocalFile(program.at("Notes/Idea.txt"))});
    } else {
        // The delegate's own remembered folder opens (the application's follows navigation).
        QCOMPARE(window->rootViewController(), after);
        QCOMPARE(program.primaryStack().last(),
                 QDir(program.root).relativeFilePath(remembered->openFolderPath()));
        QCOMPARE(program.primaryStack().first(), QStringLiteral("."));
        QVERIFY(after->secondaryBrowser()->browserView()->searchbar()->isHidden());
    }
    if (!scene)
        QCOMPARE(program.controller->applicationViewController(), after);
    program.application.moveToState(platform::Application::State::Inactive);
    program.application.moveToState(platform::Application::State::Active);
    QCOMPARE(program.rootController(), after);
}

void URLsTest::splitViewReturnNeverRunsOnAPhone() {
    Program program("12", "phone");
    program.host()->setDocumentKind(WindowHost::DocumentKind::Local);
    const WindowHost::SplitViewLatch &latch = program.host()->splitViewLatch();
    platform::Window *window = program.window();
    window->setRootViewController(program.rootController());
    window->resize(1024, 700);
    ApplicationViewController *before = program.rootController();
    program.application.moveToState(platform::Application::State::Inactive);
    QVERIFY(latch.armed);
    QCOMPARE(latch.path, program.root);
    program.application.moveToState(platform::Application::State::Active);
    QVERIFY(latch.armed);
    QCOMPARE(program.rootController(), before);
    QCOMPARE(window->rootViewController(), before);
}

QTEST_MAIN(URLsTest)
#include "tst_urls.moc"
