// Linking a Dropbox account in the running application, against the emulator: Settings, Dropbox,
// "Link to Dropbox Account", the browser's trip through the authorisation page back to Kelvora,
// the first sync, unlinking; and, when no browser takes the page, the address the user opens by
// hand. The browser is the only stand-in: it records the page Kelvora hands to the desktop, and a
// test follows the page as a browser would.

#include "RunningKelvora.h"
#include "ScreenPixels.h"
#include "components/snippets/SnippetTestSupport.h"
#include "dropbox/DropboxEmulator.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/TokenStore.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationController.h"
#include "shell/support/Logger.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"
#include "store/SyncController.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <optional>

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

const QString LinkRow = QStringLiteral("Link to Dropbox Account");
const QString PageAddress = QStringLiteral("Dropbox page address");

} // namespace

class DropboxLinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One emulator for the process: the application's Dropbox client reads its address once.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void linkSyncAndUnlinkFromTheScreen();
    void withoutABrowserTheAddressIsOpenedByHand();

private:
    StorePathServices *store() const {
        return dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    }
    static dropbox::ClientsManager &clients() { return PathController::dropboxClientsManager(); }
    // Settings, then Dropbox, as the user opens them.
    void openDropboxSettings();
    // Clicks the row named name and waits for the next screen to show the row named next.
    void clickRow(const QString &name, const QString &next);
    // Whether the Dropbox screen shows the rows of a linked account.
    bool showsLinkedRows() const;
    // The address the alert shows when no browser took the page (empty when none shows).
    QUrl addressToOpenByHand() const;

    std::unique_ptr<DropboxEmulator> m_emulator;
    std::unique_ptr<RunningKelvora> m_kelvora;
    std::unique_ptr<RecordingURLOpener> m_browser;
};

void DropboxLinkTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void DropboxLinkTest::cleanupTestCase() {
    m_emulator.reset();
}

void DropboxLinkTest::init() {
    QVERIFY(m_emulator->reset());
    m_browser = std::make_unique<RecordingURLOpener>();
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    QVERIFY(store());
    QVERIFY(!store()->isLinked());
}

void DropboxLinkTest::cleanup() {
    // The Dropbox client outlives a launch: the next test starts unlinked.
    if (clients().authorizedClient())
        clients().unlinkAndResetClients();
    clients().cancelAuthorization();
    m_kelvora.reset();
    m_browser.reset();
}

void DropboxLinkTest::clickRow(const QString &name, const QString &next) {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *row = kelvora.waitForControl(QAccessible::ListItem, name);
    QVERIFY2(row, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(row));
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, next), qPrintable(kelvora.describe()));
}

void DropboxLinkTest::openDropboxSettings() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))));
    clickRow(QStringLiteral("Dropbox"), LinkRow);
}

bool DropboxLinkTest::showsLinkedRows() const {
    return m_kelvora->find(QAccessible::ListItem, QStringLiteral("Dropbox Status")) &&
           m_kelvora->find(QAccessible::ListItem, QStringLiteral("Sync Automatically")) &&
           !m_kelvora->find(QAccessible::ListItem, LinkRow);
}

QUrl DropboxLinkTest::addressToOpenByHand() const {
    QAccessibleInterface *field = m_kelvora->find(QAccessible::EditableText, PageAddress);
    return field ? QUrl(field->text(QAccessible::Value)) : QUrl();
}

void DropboxLinkTest::linkSyncAndUnlinkFromTheScreen() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString note = kelvora.documentsPath() + QStringLiteral("/Note.txt");
    QFile file(note);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("written here\n");
    file.close();
    openDropboxSettings();

    // The Dropbox folder, typed before linking.
    QAccessibleInterface *folder =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Link Folder"));
    QVERIFY2(folder, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(folder));
    kelvora.press(Qt::Key_A, Qt::ControlModifier);
    RunningKelvora::type(QStringLiteral("Notes"));
    QCOMPARE(store()->pathController()->serverRoot(), QStringLiteral("/Notes"));
    QCOMPARE(platform::UserDefaults::standard().stringForKey(ServerRootDefaultsKey),
             QStringLiteral("/Notes"));

    std::optional<LogCapture> log(std::in_place);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, LinkRow)));
    QCOMPARE(m_browser->opened.size(), 1);
    const QUrl opened = m_browser->opened.first();
    QCOMPARE(opened.path(), QStringLiteral("/oauth2/authorize"));
    QVERIFY(addressToOpenByHand().isEmpty());
    // Another program on this machine answers first, with a state of its own: it is turned away
    // and the link goes on.
    QUrl forged(
        QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    forged.setQuery(QStringLiteral("code=forged&state=forged"));
    QVERIFY(DropboxEmulator::followInBrowser(forged, ReplyTimeoutMs));
    QVERIFY(!clients().authorizedClient());
    QVERIFY(clients().isAuthorizing());
    QVERIFY(DropboxEmulator::followInBrowser(opened, ReplyTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(clients().authorizedClient(), ReplyTimeoutMs);
    // The screen stays, now showing the linked account.
    QVERIFY2(RunningKelvora::waitFor([this] { return showsLinkedRows(); }, ReplyTimeoutMs),
             qPrintable(kelvora.describe()));
    // Linking syncs the whole folder once.
    QTRY_VERIFY_WITH_TIMEOUT(m_emulator->fileContents(QStringLiteral("/Notes/Note.txt")) ==
                                 QByteArray("written here\n"),
                             ReplyTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!store()->isSyncInProgress(), ReplyTimeoutMs);
    log.reset();

    // The tokens are in the private keychain file and nowhere else: no other file, no log line.
    platform::Keychain &keychain = platform::Keychain::standard();
    QCOMPARE(keychain.backend(), platform::Keychain::Backend::PrivateFile);
    const dropbox::Credentials tokens = dropbox::TokenStore(keychain).load();
    QVERIFY(!tokens.accessToken.isEmpty() && !tokens.refreshToken.isEmpty());
    struct stat keychainFile {};
    QCOMPARE(::stat(QFile::encodeName(keychain.filePath()).constData(), &keychainFile), 0);
    QCOMPARE(keychainFile.st_mode & 0777, mode_t(0600));
    QVERIFY(capturedMessages.size() > 10);
    for (const QString &token : {tokens.accessToken, tokens.refreshToken}) {
        QCOMPARE(filesHolding(kelvora.sandbox().path(), token), QStringList{keychain.filePath()});
        for (const QString &message : std::as_const(capturedMessages)) {
            QVERIFY2(!message.contains(token), qPrintable(message));
        }
    }

    // Unlinking removes synced documents from this device, so the alert that asks first starts
    // the keyboard on Cancel: Return and Escape keep the link. Unlink shows as the destructive
    // choice.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QVERIFY(kelvora.click(
            kelvora.find(QAccessible::ListItem, QStringLiteral("Unlink from Dropbox Account"))));
        QAccessibleInterface *unlink = kelvora.waitForControl(QAccessible::Button, "Unlink");
        QVERIFY2(unlink, qPrintable(kelvora.describe()));
        QAccessibleInterface *cancel = kelvora.find(QAccessible::Button, "Cancel");
        QVERIFY(cancel);
        QTRY_COMPARE(RunningKelvora::focusWidget(), RunningKelvora::widgetOf(cancel));
        const QImage shot = kelvora.screenshot(QStringLiteral("settings-unlink-dropbox"));
        const QColor destructive(0xd7, 0x00, 0x15);
        const auto reddish = [&](QAccessibleInterface *button) {
            QWidget *widget = RunningKelvora::widgetOf(button);
            return ScreenPixels::pixelsNear(
                shot, RunningKelvora::placeInWindow(widget, widget->rect()), destructive, 60);
        };
        QVERIFY(reddish(unlink) > 10);
        QCOMPARE(reddish(cancel), 0);
        kelvora.press(key);
        QVERIFY(RunningKelvora::waitFor(
            [&kelvora] { return !kelvora.find(QAccessible::Button, QStringLiteral("Unlink")); }));
        QVERIFY(clients().authorizedClient());
        QVERIFY(kelvora.find(QAccessible::ListItem, QStringLiteral("Unlink from Dropbox Account")));
        QVERIFY(QFile::exists(note));
    }

    // Unlinking, confirmed, removes what is unchanged since its sync and keeps Dropbox's copy.
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::ListItem, QStringLiteral("Unlink from Dropbox Account"))));
    QAccessibleInterface *unlink = kelvora.waitForControl(QAccessible::Button, "Unlink");
    QVERIFY2(unlink, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(unlink));
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, LinkRow));
    QVERIFY(!clients().authorizedClient());
    QVERIFY(!QFile::exists(note));
    QVERIFY(kelvora.find(QAccessible::ListItem, QStringLiteral("Link Folder")));
    QVERIFY(kelvora.find(QAccessible::ListItem, QStringLiteral("Sync File Types")));
    QVERIFY(m_emulator->fileContents(QStringLiteral("/Notes/Note.txt")).has_value());

    // Done closes the settings.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Done"))));
    QVERIFY(RunningKelvora::waitFor(
        [&kelvora] { return !kelvora.find(QAccessible::ListItem, LinkRow); }));
}

void DropboxLinkTest::withoutABrowserTheAddressIsOpenedByHand() {
    RunningKelvora &kelvora = *m_kelvora;
    m_browser->opens = false;
    openDropboxSettings();

    // Cancelled: the listener closes, and the page opened later links nothing.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, LinkRow)));
    QVERIFY2(kelvora.waitForControl(QAccessible::EditableText, PageAddress),
             qPrintable(kelvora.describe()));
    const QUrl abandoned = addressToOpenByHand();
    QCOMPARE(abandoned.path(), QStringLiteral("/oauth2/authorize"));
    QCOMPARE(m_browser->opened, QList<QUrl>{abandoned});
    QVERIFY(clients().isAuthorizing());
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Cancel"))));
    QVERIFY(RunningKelvora::waitFor([this] { return addressToOpenByHand().isEmpty(); }));
    QVERIFY(!clients().isAuthorizing());
    // A listener still open would have taken the code by the time the browser has its page, and
    // asked for tokens; the emulator's log says whether it did once the link below is done.
    QVERIFY(m_emulator->clearRequestLog());
    QVERIFY(DropboxEmulator::followInBrowser(abandoned, ReplyTimeoutMs));
    QVERIFY(!clients().authorizedClient());
    QVERIFY(kelvora.find(QAccessible::ListItem, LinkRow));

    // Opened by hand: the link completes and the address goes away.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, LinkRow)));
    QVERIFY(kelvora.waitForControl(QAccessible::EditableText, PageAddress));
    const QUrl page = addressToOpenByHand();
    QVERIFY(page.isValid() && page != abandoned);
    QVERIFY(DropboxEmulator::followInBrowser(page, ReplyTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(clients().authorizedClient(), ReplyTimeoutMs);
    QVERIFY(RunningKelvora::waitFor([this] { return addressToOpenByHand().isEmpty(); }));
    QVERIFY2(RunningKelvora::waitFor([this] { return showsLinkedRows(); }, ReplyTimeoutMs),
             qPrintable(kelvora.describe()));
    QTRY_VERIFY_WITH_TIMEOUT(!store()->isSyncInProgress(), ReplyTimeoutMs);
    // Only the page opened by hand was exchanged for tokens.
    int exchanges = 0;
    for (const QJsonObject &request : m_emulator->requestLog())
        exchanges += request.value(QLatin1String("route")).toString() == "oauth2/token";
    QCOMPARE(exchanges, 1);
}

QTEST_MAIN(DropboxLinkTest)
#include "tst_dropboxlink.moc"
