#include "JourneySteps.h"
#include "RunningKelvora.h"
#include "dropbox/DropboxEmulator.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "components/dropbox/ClientsManager.h"
#include "platform/Keychain.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "store/PathController.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

using namespace JourneySteps;

namespace {

constexpr int SyncTimeoutMs = 30000;

const QString ServerText = QStringLiteral("Rewritten on the other computer.\n"
                                          "Not one of these words may go missing.\n");
const QString TypedLine = QStringLiteral("\nTyped on this computer meanwhile.");

} // namespace

// The user's browser: it shows the pages the program asks for. The emulator's authorisation page
// grants access at once and sends the browser on to the address the program listens on.
class Browser : public QObject {
    Q_OBJECT

public:
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    QList<QUrl> opened;

    // Loads url as the browser does, following its redirects; true once the last page answered.
    bool load(const QUrl &url) {
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        const bool answered = finished && reply->error() == QNetworkReply::NoError;
        delete reply;
        return answered;
    }

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }

private:
    QNetworkAccessManager m_network;
};

// Dropbox as a new user sets it up: linked through the settings screen against the emulator, the
// sample documents synced up, then one document changed on both sides at once; the folder list
// shows the conflict copy, and neither side's words are lost. And as a user whose keychain file
// was damaged meets it: told at launch that the file is damaged and kept as it is, and once it is
// mended the link it holds comes back and syncs.
class DropboxJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // First: the process's Dropbox client reads the keychain once, as the first launch sets it
    // up.
    void damagedKeychainIsKeptUntilItIsMended();
    void linkSyncAndFindTheConflictCopyInTheList();

private:
    StorePathServices *engine() const {
        return dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    }
    bool idle() const { return !engine()->isSyncInProgress(); }
    void linkThroughTheSettings();
    bool serverHas(const QString &path) const;
    QString conflictCopyRow();

    std::unique_ptr<DropboxEmulator> m_emulator;
    std::unique_ptr<RunningKelvora> m_kelvora;
    std::unique_ptr<Browser> m_browser;
    // The keychain file as it was before it was damaged.
    QByteArray m_keychainBytes;
};

void DropboxJourney::initTestCase() {
    // The program's Dropbox client reads the emulator's address when it is first set up, once
    // for the process: one emulator serves every journey.
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void DropboxJourney::cleanupTestCase() {
    m_emulator.reset();
}

void DropboxJourney::init() {
    QVERIFY(m_emulator->reset());
    m_browser = std::make_unique<Browser>();
    m_kelvora = std::make_unique<RunningKelvora>();
    if (QTest::currentTestFunction() == QByteArrayLiteral("damagedKeychainIsKeptUntilItIsMended")) {
        // Linked on an earlier run; since then the keychain file was cut off.
        QVERIFY(m_emulator->storeIssuedTokens(platform::Keychain::standard()));
        QFile keychain(platform::Keychain::privateFilePath());
        QVERIFY(keychain.open(QIODevice::ReadOnly));
        m_keychainBytes = keychain.readAll();
        keychain.close();
        QVERIFY(keychain.size() > 2);
        QVERIFY(keychain.resize(keychain.size() / 2));
    }
    QVERIFY(m_kelvora->launch());
    QVERIFY(engine());
    QVERIFY(!engine()->isLinked());
}

void DropboxJourney::cleanup() {
    // The process's Dropbox client outlives the launch: the next journey starts unlinked.
    PathController::dropboxClientsManager().unlinkAndResetClients();
    m_kelvora.reset();
    m_browser.reset();
}

void DropboxJourney::linkThroughTheSettings() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(openSettingsScreen(kelvora, QStringLiteral("Dropbox")),
             qPrintable(kelvora.describe()));
    QAccessibleInterface *link =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Link to Dropbox Account"));
    QVERIFY2(link, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(link));

    // The authorisation page opens in the browser; the user grants access there.
    QVERIFY2(RunningKelvora::waitFor([this] { return !m_browser->opened.isEmpty(); }),
             qPrintable(kelvora.describe()));
    const QUrl page = m_browser->opened.first();
    QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(page.path(), QStringLiteral("/oauth2/authorize"));
    QVERIFY(m_browser->load(page));

    // The screen turns into the linked one without being left.
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem,
                                    QStringLiteral("Unlink from Dropbox Account"), SyncTimeoutMs),
             qPrintable(kelvora.describe()));
    QVERIFY(engine()->isLinked());
    QVERIFY(kelvora.find(QAccessible::CheckBox, QStringLiteral("Sync Automatically")));
    const QImage shot = kelvora.screenshot(QStringLiteral("journey7-linked"));
    QAccessibleInterface *unlink =
        kelvora.find(QAccessible::StaticText, QStringLiteral("Unlink from Dropbox Account"));
    QVERIFY(unlink);
    const QRect label = unlink->rect().translated(-kelvora.window()->mapToGlobal(QPoint(0, 0)));
    const QColor cell = shot.pixelColor(label.topLeft() + QPoint(1, 1));
    QVERIFY(RunningKelvora::inkPixels(shot, label, cell) > 300);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Done"))));
    QTRY_VERIFY(!kelvora.find(QAccessible::CheckBox, QStringLiteral("Sync Automatically")));
}

// The name of the folder list's row of a conflict copy (empty while none is listed).
QString DropboxJourney::conflictCopyRow() {
    for (const QString &name : folderRowNames(*m_kelvora)) {
        if (name.contains(QStringLiteral("conflicted copy")))
            return name;
    }
    return {};
}

bool DropboxJourney::serverHas(const QString &path) const {
    const QList<QJsonObject> entries = m_emulator->tree();
    return std::any_of(entries.cbegin(), entries.cend(), [&path](const QJsonObject &entry) {
        return entry.value(QLatin1String("path_display")).toString() == path;
    });
}

void DropboxJourney::linkSyncAndFindTheConflictCopyInTheList() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(kelvora.describe()));
    const QString hello = kelvora.documentsPath() + QStringLiteral("/Hello.txt");
    const QString original = readText(hello);
    QVERIFY(original.startsWith(QStringLiteral("Hello, and welcome")));

    linkThroughTheSettings();
    if (QTest::currentTestFailed())
        return;
    // Linking syncs the whole folder up once.
    const QString serverHello =
        engine()->pathController()->serverRoot() + QStringLiteral("/Hello.txt");
    QVERIFY(RunningKelvora::waitFor([&] { return serverHas(serverHello); }, SyncTimeoutMs));
    QVERIFY(RunningKelvora::waitFor([this] { return idle(); }, SyncTimeoutMs));
    QCOMPARE(m_emulator->fileContents(serverHello), original.toUtf8());

    // The same document changed on both sides: on the other computer first, then here.
    QVERIFY(m_emulator->putFile(serverHello, ServerText.toUtf8()));
    QAccessibleInterface *text =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY(kelvora.click(text));
    QTRY_VERIFY(RunningKelvora::widgetOf(text)->hasFocus());
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    kelvora.type(TypedLine);
    const QString local = original + TypedLine;

    // The automatic sync after the save finds both changes: the window says so at once, and the
    // list shows the conflict copy.
    const QString notice = answerConflictNotice(QStringLiteral("Hello.txt"));
    QVERIFY2(notice.contains(QStringLiteral("“Hello (")), qPrintable(notice));
    QString copy;
    QVERIFY2(RunningKelvora::waitFor(
                 [&] {
                     copy = conflictCopyRow();
                     return !copy.isEmpty();
                 },
                 SyncTimeoutMs),
             qPrintable(folderRowNames(kelvora).join(QLatin1Char('|'))));
    QVERIFY2(copy.startsWith(QStringLiteral("Hello (")), qPrintable(copy));
    QVERIFY(RunningKelvora::waitFor([this] { return idle(); }, SyncTimeoutMs));

    // No word of either side lost: the document holds the other computer's text (the editor
    // shows it), the copy the text typed here.
    const QString copyPath =
        kelvora.documentsPath() + QLatin1Char('/') + copy + QStringLiteral(".txt");
    QCOMPARE(readText(hello), ServerText);
    QCOMPARE(readText(copyPath).right(80), local.right(80));
    QCOMPARE(readText(copyPath), local);
    QTRY_COMPARE(editorText(kelvora), ServerText);

    // "Sync All Now" from the folder's menu takes the copy up too.
    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QVERIFY(kelvora.click(
        kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Sync All Now"))));
    const QString serverCopy =
        engine()->pathController()->serverRoot() + QLatin1Char('/') + copy + QStringLiteral(".txt");
    QVERIFY(RunningKelvora::waitFor([&] { return serverHas(serverCopy); }, SyncTimeoutMs));
    QVERIFY(RunningKelvora::waitFor([this] { return idle(); }, SyncTimeoutMs));
    QCOMPARE(m_emulator->fileContents(serverCopy), local.toUtf8());
    QCOMPARE(m_emulator->fileContents(serverHello), ServerText.toUtf8());

    // The copy's row opens it.
    QVERIFY(clickFolderRow(kelvora, copy));
    QTRY_COMPARE(editorText(kelvora), local);

    // On screen the copy's row reads on past the document's name, which ends in the row's left
    // half; the editor shows the line typed here.
    platform::Window *window = kelvora.window();
    const auto rightHalfOf = [window](QAccessibleInterface *row) {
        const QRect place = row->rect().translated(-window->mapToGlobal(QPoint(0, 0)));
        return QRect(place.center().x(), place.top() + 4, place.width() / 2, place.height() - 8);
    };
    const QRect copyRight = rightHalfOf(folderRow(kelvora, copy));
    const QRect helloRight = rightHalfOf(folderRow(kelvora, QStringLiteral("Hello")));
    auto *surface = qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    QVERIFY(surface);
    surface->moveCursor(QTextCursor::End);
    const QRect caret = surface->cursorRect();
    const QImage shot = kelvora.screenshot(QStringLiteral("journey7-conflict-copy"));
    const QColor paper = paperOf(window);
    QVERIFY(RunningKelvora::inkPixels(shot, copyRight, paper) > 100);
    QCOMPARE(RunningKelvora::inkPixels(shot, helloRight, paper), 0);
    QVERIFY(inkIn(shot, surface->viewport(), QRect(0, caret.top(), caret.left(), caret.height())) >
            200);
}

void DropboxJourney::damagedKeychainIsKeptUntilItIsMended() {
    RunningKelvora &kelvora = *m_kelvora;
    // Told once, as the window shows, what happened.
    const Notices::Shown notice =
        Notices::waitFor(QStringLiteral("Keychain file damaged"), SyncTimeoutMs);
    QVERIFY2(notice.row, qPrintable(kelvora.describe()));
    const QString keychainFile = platform::Keychain::privateFilePath();
    QVERIFY2(notice.message.contains(keychainFile) &&
                 notice.message.contains(QStringLiteral("not lost")),
             qPrintable(notice.message));
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    QVERIFY(!engine()->isLinked());
    // Kept as it is, where it is.
    QFile keychain(keychainFile);
    QCOMPARE(keychain.size(), m_keychainBytes.size() / 2);
    QCOMPARE(QDir(QFileInfo(keychainFile).path()).entryList({QStringLiteral("keychain.json.*")}),
             QStringList());

    // Mended, the link it holds comes back by itself, and syncs.
    QVERIFY(keychain.open(QIODevice::WriteOnly | QIODevice::Truncate));
    keychain.write(m_keychainBytes);
    keychain.close();
    QVERIFY(RunningKelvora::waitFor([this] { return engine()->isLinked(); }, SyncTimeoutMs));
    // The folder of a document the user opens syncs.
    QFile mine(kelvora.documentsPath() + QStringLiteral("/Mine.txt"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("written before the keychain was damaged\n");
    mine.close();
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Mine.txt")),
             qPrintable(kelvora.describe()));
    const QString serverMine =
        engine()->pathController()->serverRoot() + QStringLiteral("/Mine.txt");
    QVERIFY(RunningKelvora::waitFor([&] { return serverHas(serverMine); }, SyncTimeoutMs));
    QVERIFY(Notices::shown().isEmpty());
}

QTEST_MAIN(DropboxJourney)
#include "tst_dropbox.moc"
