// Launch arguments, the channel between launches over a private local socket, the election of
// the running instance, files handed over through the Inbox, user activities and background
// tasks of the application object.

#include "platform/Sandbox.h"
#include "platform/instance/ElectionLock.h"
#include "platform/instance/FileHandOver.h"
#include "platform/instance/InstanceClient.h"
#include "platform/instance/InstanceMessage.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/LaunchArguments.h"
#include "platform/instance/LaunchDispatcher.h"
#include "platform/instance/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace platform;

namespace {

// Runs a blocking client on its own thread while this thread's event loop serves the server.
struct ClientRun {
    ClientRun(const QString &name, const LaunchMessage &message) {
        thread = std::thread([this, name, message]() {
            outcome = InstanceClient::send(name, message, &reply, &error);
            done = true;
        });
    }
    ~ClientRun() {
        if (thread.joinable())
            thread.join();
    }
    bool finish() {
        if (!QTest::qWaitFor([this]() { return done.load(); }, 20000))
            return false;
        thread.join();
        return true;
    }

    std::thread thread;
    std::atomic<bool> done{false};
    InstanceClient::Outcome outcome = InstanceClient::Outcome::Failed;
    LaunchReply reply;
    Error error;
};

// Sends raw bytes from this thread and collects the server's reply frame.
LaunchReply rawExchange(const QString &name, const QByteArray &bytes, bool *answered) {
    QLocalSocket socket;
    socket.connectToServer(name);
    *answered = false;
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(bytes);
    socket.flush();
    QByteArray buffer;
    QByteArray payload;
    const bool complete = QTest::qWaitFor(
        [&]() {
            buffer += socket.readAll();
            return InstanceMessage::takeFrame(buffer, &payload) ==
                   InstanceMessage::FrameStatus::Complete;
        },
        10000);
    LaunchReply reply;
    *answered = complete && InstanceMessage::decodeReply(payload, &reply);
    return reply;
}

QString socketName(const TestSandbox &sandbox) {
    return QDir(sandbox.path()).filePath(QStringLiteral("k.socket"));
}

class RecordingDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching(const QVariantMap &) override { return true; }
    bool openURL(const QUrl &url, const QVariantMap &) override {
        urls << url;
        return acceptURLs;
    }
    bool continueUserActivity(const UserActivity &activity) override {
        activities << activity.activityType;
        return true;
    }
    QList<QUrl> urls;
    QStringList activities;
    bool acceptURLs = true;
};

} // namespace

class InstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void argumentsAreTakenApartStrictly_data();
    void argumentsAreTakenApartStrictly();
    void messagesAreDecodedStrictly_data();
    void messagesAreDecodedStrictly();
    void laterLaunchHandsItsArgumentsToTheRunningOne();
    void malformedAndOversizedMessagesAreAnsweredWithAnError();
    void socketIsPrivateAndLeftoverSocketFilesAreReplaced();
    void electionLockIsHeldByOneAtATimeAndEndsWithItsProcess();
    void filesAreCopiedIntoTheInboxWithoutReplacing();
    void unsuitableFilesAreRefused();
    void dispatcherOpensURLsHandsOverFilesAndContinuesActivities();
    void activitiesGoToTheKeyScene();
    void backgroundTasksEndOrExpire();
};

void InstanceTest::argumentsAreTakenApartStrictly_data() {
    QTest::addColumn<QStringList>("arguments");
    // One entry per request: "url:<url>", "file:<path>" or "activity:<type>".
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("errors");

    QTest::newRow("command URL") << QStringList{"kelvora://new/Notes/Idea?body=Hi%20there"}
                                 << QStringList{"url:kelvora://new/Notes/Idea?body=Hi%20there"}
                                 << 0;
    QTest::newRow("relative file")
        << QStringList{"notes/a.txt"} << QStringList{"file:/work/dir/notes/a.txt"} << 0;
    QTest::newRow("dot segments are resolved")
        << QStringList{"../x/./b.txt"} << QStringList{"file:/work/x/b.txt"} << 0;
    QTest::newRow("file URL") << QStringList{"file:///tmp/a%20b.txt"}
                              << QStringList{"file:/tmp/a b.txt"} << 0;
    QTest::newRow("file URL of another host")
        << QStringList{"file://elsewhere/tmp/a.txt"} << QStringList{} << 1;
    QTest::newRow("activity, two forms")
        << QStringList{"--activity", "com.zt.Corvane.newFile",
                       "--activity=com.zt.Corvane.newFolder"}
        << QStringList{"activity:com.zt.Corvane.newFile", "activity:com.zt.Corvane.newFolder"} << 0;
    QTest::newRow("activity without type") << QStringList{"--activity"} << QStringList{} << 1;
    QTest::newRow("activity with odd characters")
        << QStringList{"--activity=a/b;rm"} << QStringList{} << 1;
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << QStringList{} << 1;
    QTest::newRow("operands after --")
        << QStringList{"--", "--activity"} << QStringList{"file:/work/dir/--activity"} << 0;
    QTest::newRow("malformed URL, the rest still counts")
        << QStringList{"kelvora://new/%zz", "kelvora://new"} << QStringList{"url:kelvora://new"}
        << 1;
    QTest::newRow("URL with a space") << QStringList{"kelvora://open/a b"} << QStringList{} << 1;
    QTest::newRow("malformed URL with text")
        << QStringList{"kelvora://create?body=secret%"} << QStringList{} << 1;
    QTest::newRow("empty argument") << QStringList{""} << QStringList{} << 1;
    QTest::newRow("over-long argument")
        << QStringList{QString(LaunchArguments::MaximumArgumentLength + 1, QLatin1Char('a'))}
        << QStringList{} << 1;
}

void InstanceTest::argumentsAreTakenApartStrictly() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, requests);
    QFETCH(int, errors);
    const LaunchArguments::Result result =
        LaunchArguments::parse(arguments, QStringLiteral("/work/dir"));
    QStringList seen;
    for (const LaunchRequest &request : result.requests) {
        switch (request.kind) {
        case LaunchRequest::Kind::URL:
            seen << QStringLiteral("url:") + request.url.toString(QUrl::FullyEncoded);
            break;
        case LaunchRequest::Kind::File:
            seen << QStringLiteral("file:") + request.filePath;
            break;
        case LaunchRequest::Kind::Activity:
            seen << QStringLiteral("activity:") + request.activityType;
            break;
        }
    }
    QCOMPARE(seen, requests);
    QCOMPARE(result.errors.size(), errors);
    QVERIFY(!result.errors.join(' ').contains(QStringLiteral("secret")));
}

void InstanceTest::messagesAreDecodedStrictly_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << QByteArray(
                                  R"({"version":1,"workingDirectory":"/w","arguments":["a"]})")
                           << true;
    QTest::newRow("no working folder")
        << QByteArray(R"({"version":1,"workingDirectory":"","arguments":[]})") << true;
    QTest::newRow("relative working folder")
        << QByteArray(R"({"version":1,"workingDirectory":"w","arguments":[]})") << false;
    QTest::newRow("other version")
        << QByteArray(R"({"version":2,"workingDirectory":"/w","arguments":[]})") << false;
    QTest::newRow("argument not a text")
        << QByteArray(R"({"version":1,"workingDirectory":"/w","arguments":[1]})") << false;
    QTest::newRow("arguments missing")
        << QByteArray(R"({"version":1,"workingDirectory":"/w"})") << false;
    QTest::newRow("not JSON") << QByteArray("kelvora://new") << false;
    QTest::newRow("invalid UTF-8")
        << QByteArray("{\"version\":1,\"workingDirectory\":\"/w\",\"arguments\":[\"\xff\"]}")
        << false;
    QByteArray many = R"({"version":1,"workingDirectory":"/w","arguments":[)";
    for (int i = 0; i <= InstanceMessage::MaximumArguments; ++i)
        many += i ? R"(,"a")" : R"("a")";
    QTest::newRow("too many arguments") << many + "]}" << false;
}

void InstanceTest::messagesAreDecodedStrictly() {
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    LaunchMessage message;
    Error error;
    QCOMPARE(InstanceMessage::decodeLaunch(payload, &message, &error), valid);
    QCOMPARE(bool(error), !valid);
    if (valid) {
        // And back again.
        LaunchMessage again;
        QVERIFY(InstanceMessage::decodeLaunch(InstanceMessage::encodeLaunch(message), &again));
        QCOMPARE(again.arguments, message.arguments);
        QCOMPARE(again.workingDirectory, message.workingDirectory);
    }
}

void InstanceTest::laterLaunchHandsItsArgumentsToTheRunningOne() {
    TestSandbox sandbox;
    const QString name = SingleInstance::defaultServerName();
    QVERIFY(name.endsWith(QStringLiteral(".socket")));
    // Another sandbox has another instance.
    {
        TestSandbox other;
        QVERIFY(SingleInstance::defaultServerName() != name);
    }

    InstanceServer first;
    QList<LaunchMessage> received;
    first.setHandler([&received](const LaunchMessage &message) {
        received << message;
        return LaunchReply{message.arguments.size() == 1, {}};
    });
    const SingleInstance::Election primary =
        SingleInstance::elect(name, first, {QStringLiteral("/home"), {}});
    QCOMPARE(primary.role, SingleInstance::Role::Primary);
    QVERIFY(first.isListening());

    // The second launch elects on its own thread; this thread serves the first.
    InstanceServer second;
    SingleInstance::Election secondary;
    std::atomic<bool> done{false};
    std::thread launch([&]() {
        secondary = SingleInstance::elect(
            name, second, {QStringLiteral("/work"), {QStringLiteral("kelvora://new")}});
        done = true;
    });
    const bool finished = QTest::qWaitFor([&]() { return done.load(); }, 20000);
    launch.join();
    QVERIFY(finished);
    QCOMPARE(secondary.role, SingleInstance::Role::Secondary);
    QVERIFY(secondary.reply.handled);
    QVERIFY(!second.isListening());
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().workingDirectory, QStringLiteral("/work"));
    QCOMPARE(received.first().arguments, QStringList{QStringLiteral("kelvora://new")});

    // Unicode and many arguments make the trip unchanged; the reply's errors come back.
    first.setHandler([](const LaunchMessage &message) {
        return LaunchReply{false, message.arguments};
    });
    QStringList arguments;
    for (int i = 0; i < 200; ++i)
        arguments << QStringLiteral("Caf\u00e9 \U0001F600 %1").arg(i);
    ClientRun client(name, {QStringLiteral("/w"), arguments});
    QVERIFY(client.finish());
    QCOMPARE(client.outcome, InstanceClient::Outcome::Delivered);
    QVERIFY(!client.reply.handled);
    QCOMPARE(client.reply.errors, arguments);

    // Once the running instance is gone, nobody answers.
    first.close();
    LaunchReply reply;
    QCOMPARE(InstanceClient::send(name, {}, &reply), InstanceClient::Outcome::NoInstance);
}

void InstanceTest::malformedAndOversizedMessagesAreAnsweredWithAnError() {
    TestSandbox sandbox;
    InstanceServer server;
    int handled = 0;
    server.setHandler([&handled](const LaunchMessage &) {
        ++handled;
        return LaunchReply{true, {}};
    });
    QVERIFY(server.listen(socketName(sandbox)));

    bool answered = false;
    LaunchReply reply = rawExchange(
        socketName(sandbox), InstanceMessage::frame("{\"version\":1,\"arguments\":"), &answered);
    QVERIFY(answered);
    QVERIFY(!reply.handled);
    QCOMPARE(reply.errors.size(), 1);

    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(InstanceMessage::MaximumFrameSize + 1), header.data());
    reply = rawExchange(socketName(sandbox), header + QByteArray(64, 'x'), &answered);
    QVERIFY(answered);
    QVERIFY(!reply.handled);
    QCOMPARE(handled, 0);

    // A message cut short is dropped after the read timeout; the server still serves others.
    {
        QLocalSocket stalled;
        stalled.connectToServer(socketName(sandbox));
        QVERIFY(stalled.waitForConnected(2000));
        stalled.write(header.left(2));
        stalled.flush();
        QVERIFY(QTest::qWaitFor([&]() { return stalled.state() != QLocalSocket::ConnectedState; },
                                InstanceServer::ReadTimeoutMs + 5000));
    }
    const LaunchMessage message{QStringLiteral("/w"), {QStringLiteral("x")}};
    reply = rawExchange(socketName(sandbox),
                        InstanceMessage::frame(InstanceMessage::encodeLaunch(message)), &answered);
    QVERIFY(answered);
    QVERIFY(reply.handled);
    QCOMPARE(handled, 1);
}

void InstanceTest::socketIsPrivateAndLeftoverSocketFilesAreReplaced() {
    TestSandbox sandbox;
    const QString name = socketName(sandbox);
    // A socket file left behind by an instance that crashed.
    {
        QFile leftover(name);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    InstanceServer server;
    const SingleInstance::Election election = SingleInstance::elect(name, server, {});
    QCOMPARE(election.role, SingleInstance::Role::Primary);
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(server.fullServerName()).constData(), &status), 0);
    QVERIFY(S_ISSOCK(status.st_mode));
    QCOMPARE(status.st_mode & (S_IRWXG | S_IRWXO), 0u);
    QCOMPARE(status.st_uid, ::geteuid());

    // The peer check passes for a client of this user.
    bool answered = false;
    server.setHandler([](const LaunchMessage &) { return LaunchReply{true, {}}; });
    rawExchange(name, InstanceMessage::frame(InstanceMessage::encodeLaunch({})), &answered);
    QVERIFY(answered);
}

void InstanceTest::electionLockIsHeldByOneAtATimeAndEndsWithItsProcess() {
    TestSandbox sandbox;
    const QString path = socketName(sandbox) + QStringLiteral(".lock");
    // The lock file of an earlier version, with its contents, stands in the way of no one.
    sandbox.writeFile(QStringLiteral("k.socket.lock"), "4242\nkelvora\nhost\n");

    ElectionLock first(path);
    QVERIFY(first.tryLock(0));
    ElectionLock second(path);
    QVERIFY(!second.tryLock(30));
    first.unlock();
    QVERIFY(second.tryLock(0));
    second.unlock();

    // A launch killed while it holds the lock leaves it free.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const QByteArray encoded = QFile::encodeName(path);
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        const int descriptor = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
        const char taken = descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0 ? 1 : 0;
        (void)::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    QCOMPARE(::read(ready[0], &taken, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(taken, char(1));
    QVERIFY(!first.tryLock(30));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    QVERIFY(first.tryLock(0));

    ElectionLock nowhere(QDir(sandbox.path()).filePath(QStringLiteral("missing/k.lock")));
    QVERIFY(!nowhere.tryLock(0));
}

void InstanceTest::filesAreCopiedIntoTheInboxWithoutReplacing() {
    TestSandbox sandbox;
    const QString source = sandbox.writeFile(QStringLiteral("elsewhere/Plan.txt"), "plan");
    Error error;
    const QString first = FileHandOver::copyIntoInbox(source, &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error.description()));
    QCOMPARE(QFileInfo(first).dir().absolutePath(), QDir(Sandbox::inboxPath()).absolutePath());
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Plan.txt"));
    const QString second = FileHandOver::copyIntoInbox(source, &error);
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Plan-1.txt"));
    for (const QString &copy : {first, second}) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("plan"));
    }
    // The original is untouched and no temporary file is left.
    QVERIFY(QFileInfo::exists(source));
    QCOMPARE(QDir(Sandbox::inboxPath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void InstanceTest::unsuitableFilesAreRefused() {
    TestSandbox sandbox;
    const QString folder = QDir(sandbox.path()).filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString fifo = QDir(sandbox.path()).filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = sandbox.writeFile(QStringLiteral("huge.txt"), "");
    {
        QFile file(huge);
        QVERIFY(file.resize(FileHandOver::MaximumFileSize + 1));
    }
    for (const QString &path : {folder, fifo, huge, folder + QStringLiteral("/missing.txt")}) {
        Error error;
        QVERIFY2(FileHandOver::copyIntoInbox(path, &error).isNull(), qPrintable(path));
        QVERIFY(!error.description().isEmpty());
    }
    QVERIFY(
        !QFileInfo::exists(Sandbox::inboxPath()) ||
        QDir(Sandbox::inboxPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void InstanceTest::dispatcherOpensURLsHandsOverFilesAndContinuesActivities() {
    TestSandbox sandbox;
    const QString source = sandbox.writeFile(QStringLiteral("in/Note.txt"), "note");
    Application application;
    RecordingDelegate delegate;
    application.setDelegate(&delegate);
    QVERIFY(application.launch());

    LaunchReply reply = LaunchDispatcher::dispatch(
        {QDir(sandbox.path()).filePath(QStringLiteral("in")),
         {QStringLiteral("kelvora://search/plans"), QStringLiteral("Note.txt"),
          QStringLiteral("--activity=com.zt.Corvane.newFolder")}},
        application);
    QVERIFY2(reply.handled, qPrintable(reply.errors.join('\n')));
    QCOMPARE(delegate.urls.size(), 2);
    QCOMPARE(delegate.urls.at(0), QUrl(QStringLiteral("kelvora://search/plans")));
    QVERIFY(delegate.urls.at(1).isLocalFile());
    QCOMPARE(QFileInfo(delegate.urls.at(1).toLocalFile()).absolutePath(),
             QDir(Sandbox::inboxPath()).absolutePath());
    QCOMPARE(delegate.activities, QStringList{QStringLiteral("com.zt.Corvane.newFolder")});

    // Refusals are reported; a URL whose query carries text is named without it.
    delegate.acceptURLs = false;
    reply = LaunchDispatcher::dispatch(
        {QStringLiteral("/"),
         {QStringLiteral("kelvora://other?body=secret"), QStringLiteral("/no/such/file.txt")}},
        application);
    QVERIFY(!reply.handled);
    QCOMPARE(reply.errors.size(), 2);
    QVERIFY(!reply.errors.join(' ').contains(QStringLiteral("secret")));
    application.terminate();
}

void InstanceTest::activitiesGoToTheKeyScene() {
    TestSandbox sandbox;
    struct SceneDelegate : WindowSceneDelegate {
        void willConnect(WindowScene *scene, const QString &, const QVariantMap &) override {
            window.setWindowScene(scene);
            window.makeKeyAndVisible();
        }
        void continueUserActivity(WindowScene *, const UserActivity &activity) override {
            activities << activity.activityType;
        }
        Window window;
        QStringList activities;
    };
    struct SceneApp : RecordingDelegate {
        SceneDelegate *made = nullptr;
        SceneConfiguration configurationForConnectingSceneSession(const QString &role,
                                                                  const QVariantMap &) override {
            return {QStringLiteral("Default Configuration"), role, [this]() {
                        auto scene = std::make_unique<SceneDelegate>();
                        made = scene.get();
                        return scene;
                    }};
        }
    };
    Application application;
    SceneApp delegate;
    application.setDelegate(&delegate);
    application.setSupportsScenes(true);
    QVERIFY(application.launch());
    QVERIFY(delegate.made);
    QVERIFY(application.continueUserActivity({QStringLiteral("com.zt.Corvane.openSettings")}));
    QCOMPARE(delegate.made->activities, QStringList{QStringLiteral("com.zt.Corvane.openSettings")});
    QVERIFY(delegate.activities.isEmpty());
    QVERIFY(!application.continueUserActivity({}));
    application.terminate();
}

void InstanceTest::backgroundTasksEndOrExpire() {
    TestSandbox sandbox;
    Application application;
    const Application::BackgroundTaskIdentifier ended = application.beginBackgroundTask();
    QVERIFY(ended != Application::InvalidBackgroundTask);
    QVERIFY(application.isBackgroundTaskRunning(ended));
    application.endBackgroundTask(ended);
    QVERIFY(!application.isBackgroundTaskRunning(ended));
    application.endBackgroundTask(ended);

    application.setBackgroundTimeAllowance(10);
    int expirations = 0;
    const Application::BackgroundTaskIdentifier expiring =
        application.beginBackgroundTask([&expirations]() { ++expirations; });
    QVERIFY(expiring != ended);
    QTRY_COMPARE(expirations, 1);
    QVERIFY(!application.isBackgroundTaskRunning(expiring));
    QCOMPARE(application.backgroundTaskCount(), 0);
}

QTEST_MAIN(InstanceTest)
#include "tst_instance.moc"
