#include "SettingsFixture.h"

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/TokenStore.h"
#include "dropbox/DropboxEmulator.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/DropboxSettingsViewController.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsServices.h"
#include "settings/StoreDropboxAccount.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTextViewTableView.h"
#include "shell/ShellKeys.h"
#include "shell/support/Logger.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"
#include "store/SyncController.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QUrlQuery>

#include <sys/stat.h>

namespace {

constexpr int ReplyTimeoutMs = 10000;

QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    capturedMessages.append(message);
    previousHandler(type, context, message);
}

// Every message logged while it lives, at every level.
class LogCapture {
public:
    LogCapture()
        : m_level(Logger::sharedInstance().logLevel()) {
        capturedMessages.clear();
        Logger::sharedInstance().setLogLevel(Logger::LevelDebug);
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    ~LogCapture() {
        qInstallMessageHandler(previousHandler);
        Logger::sharedInstance().setLogLevel(m_level);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

private:
    quint64 m_level;
};

// The files below folder (links not followed) whose contents hold text.
QStringList filesHolding(const QString &folder, const QString &text) {
    QStringList holding;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!it.fileInfo().isSymLink() && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains(text.toUtf8())) {
            holding.append(file.fileName());
        }
    }
    return holding;
}

QStringList labels(platform::TableView *table, int section) {
    QStringList result;
    for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
        result.append(table->cellForRowAtIndexPath({section, row})->textLabel()->text());
    return result;
}

} // namespace

// The Dropbox settings screen over a store of its own, with the process's Dropbox client and the
// application's URL handling as far as the link goes.
struct LinkScreen {
    explicit LinkScreen(std::function<bool(const QUrl &)> browser)
        : clients(keychain)
        , controller(PathController::create())
        , account([this]() { return controller.get(); }, &clients) {
        clients.setupWithAppKey(QStringLiteral("kelvora-test-key"));
        if (controller)
            sync = new SyncController(*controller, clients);
        SettingsServices::shared().dropboxAccount = [this]() -> DropboxAccount * {
            return &account;
        };
        clients.setOpenURLHandler(std::move(browser));
        QObject::connect(&clients, &dropbox::ClientsManager::redirectURLReceived, &clients,
                         [this](const QUrl &url) {
                             clients.handleRedirectURL(url, [this](const dropbox::OAuthResult &r) {
                                 if (!r.succeeded()) {
                                     sync->loginFailed();
                                     return;
                                 }
                                 platform::NotificationCenter::defaultCenter().post(
                                     shell::DropboxLoginSuccessNotification);
                                 sync->loginSuccess();
                             });
                         });
        screen = new DropboxSettingsViewController;
        screen->setModel(std::make_shared<IFPreferencesModel>());
        navigation = new platform::NavigationController(screen);
        app.present(navigation);
        table = screen->tableView();
    }
    ~LinkScreen() { SettingsServices::shared().clear(); }

    SettingsFixture app;
    platform::Keychain keychain{platform::Keychain::Backend::PrivateFile};
    dropbox::ClientsManager clients;
    std::unique_ptr<PathController> controller;
    SyncController *sync = nullptr;
    StoreDropboxAccount account;
    DropboxSettingsViewController *screen = nullptr;
    QPointer<platform::NavigationController> navigation;
    platform::TableView *table = nullptr;
};

class DropboxLinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The Dropbox client reads the emulator's addresses when it is set up.
        m_emulator = std::make_unique<DropboxEmulator>();
        QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
        platform::Animation::setAnimationsEnabled(false);
    }
    void cleanupTestCase() { m_emulator.reset(); }

    void linkSyncAndUnlinkFromTheScreen();
    void withoutABrowserTheAddressIsOpenedByHand();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void DropboxLinkTest::linkSyncAndUnlinkFromTheScreen() {
    QVERIFY(m_emulator->reset());
    QUrl opened;
    LinkScreen link([&opened](const QUrl &url) {
        opened = url;
        return true;
    });
    QVERIFY(link.controller);
    PathController *controller = link.controller.get();
    SyncController *sync = link.sync;
    dropbox::ClientsManager &clients = link.clients;
    DropboxSettingsViewController *screen = link.screen;
    QPointer<platform::NavigationController> &navigation = link.navigation;
    platform::TableView *table = link.table;
    platform::Keychain &keychain = link.keychain;
    SettingsFixture &app = link.app;
    QFile note(controller->localRoot() + QStringLiteral("/Note.txt"));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("written here\n");
    note.close();

    QCOMPARE(labels(table, 1), QStringList{"Link to Dropbox Account"});

    auto *folderCell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({0, 0}));
    auto *folder = qobject_cast<QLineEdit *>(folderCell->view());
    folder->selectAll();
    QTest::keyClicks(folder, QStringLiteral("Notes"));
    QCOMPARE(controller->serverRoot(), QStringLiteral("/Notes"));
    QCOMPARE(SettingsFixture::defaults().stringForKey(ServerRootDefaultsKey),
             QStringLiteral("/Notes"));

    QSignalSpy idle(sync, &SyncController::syncIdle);
    std::optional<LogCapture> log(std::in_place);
    table->tapRowAtIndexPath({1, 0});
    QCOMPARE(opened.path(), QStringLiteral("/oauth2/authorize"));
    // Another program on this machine answers first, with a state of its own: it is turned away
    // and the link goes on.
    QUrl forged(
        QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    forged.setQuery(QStringLiteral("code=forged&state=forged"));
    QVERIFY(DropboxEmulator::followInBrowser(forged, ReplyTimeoutMs));
    QVERIFY(!clients.authorizedClient());
    QVERIFY(clients.isAuthorizing());
    QVERIFY(DropboxEmulator::followInBrowser(opened, ReplyTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(clients.authorizedClient(), ReplyTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        labels(table, 0), (QStringList{"Dropbox Status", "Sync Automatically"}), ReplyTimeoutMs);
    QCOMPARE(navigation->topViewController(), screen);
    // Linking syncs the whole folder once.
    QTRY_VERIFY_WITH_TIMEOUT(m_emulator->fileContents(QStringLiteral("/Notes/Note.txt")) ==
                                 QByteArray("written here\n"),
                             ReplyTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncInProgress(), ReplyTimeoutMs);
    log.reset();

    // The tokens are in the private keychain file and nowhere else: no other file, no log line.
    const dropbox::Credentials tokens = dropbox::TokenStore(keychain).load();
    QVERIFY(!tokens.accessToken.isEmpty() && !tokens.refreshToken.isEmpty());
    struct stat keychainFile {};
    QCOMPARE(::stat(QFile::encodeName(keychain.filePath()).constData(), &keychainFile), 0);
    QCOMPARE(keychainFile.st_mode & 0777, mode_t(0600));
    QVERIFY(capturedMessages.size() > 10);
    for (const QString &token : {tokens.accessToken, tokens.refreshToken}) {
        QCOMPARE(filesHolding(app.sandbox.path(), token), QStringList{keychain.filePath()});
        for (const QString &message : std::as_const(capturedMessages)) {
            QVERIFY2(!message.contains(token), qPrintable(message));
        }
    }

    table->tapRowAtIndexPath({1, 0});
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().first()->pressButton(QStringLiteral("Unlink")));
    QVERIFY(!clients.authorizedClient());
    QVERIFY(!QFile::exists(note.fileName())); // unchanged since its sync
    QCOMPARE(labels(table, 0), (QStringList{"Link Folder", "Sync File Types"}));
    QVERIFY(m_emulator->fileContents(QStringLiteral("/Notes/Note.txt")).has_value());
    navigation->rightBarButtonItem(screen)->trigger();
    QTRY_VERIFY(!navigation);
}

void DropboxLinkTest::withoutABrowserTheAddressIsOpenedByHand() {
    QVERIFY(m_emulator->reset());
    LinkScreen link([](const QUrl &) { return false; });
    QVERIFY(link.controller);

    // Cancelled: the listener closes, and the page opened later links nothing.
    link.table->tapRowAtIndexPath({1, 0});
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    const QUrl abandoned(alert->copyableText());
    QCOMPARE(abandoned.path(), QStringLiteral("/oauth2/authorize"));
    QVERIFY(link.clients.isAuthorizing());
    QVERIFY(alert->pressButton(QStringLiteral("Cancel")));
    QVERIFY(!link.clients.isAuthorizing());
    followInBrowser(abandoned);
    QTest::qWait(200);
    QVERIFY(!link.clients.authorizedClient());
    QCOMPARE(labels(link.table, 1), QStringList{"Link to Dropbox Account"});

    // Opened by hand: the link completes and the address goes away.
    link.table->tapRowAtIndexPath({1, 0});
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    const QUrl page(platform::Alert::visibleAlerts().first()->copyableText());
    QVERIFY(page != abandoned);
    followInBrowser(page);
    QTRY_VERIFY_WITH_TIMEOUT(link.clients.authorizedClient(), ReplyTimeoutMs);
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(labels(link.table, 0),
                              (QStringList{"Dropbox Status", "Sync Automatically"}),
                              ReplyTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!link.sync->isSyncInProgress(), ReplyTimeoutMs);
}

QTEST_MAIN(DropboxLinkTest)
#include "tst_dropboxlink.moc"
