#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"

#include "PrivateKeyring.h"
#include "TestSandbox.h"
#include "Watchdog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <memory>
#include <sys/stat.h>

using platform::Error;
using platform::Keychain;

namespace {

mode_t modeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message) {
    capturedMessages.append(message);
}

// The files below folders whose bytes hold text.
QStringList filesHolding(const QStringList &folders, const QByteArray &text) {
    QStringList found;
    for (const QString &folder : folders) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found << file.fileName();
        }
    }
    return found;
}

// Where the keyring asked to unlock stands when the next one comes.
enum class FirstKeyring {
    // It ended while its prompt was held.
    EndedWhilePrompting,
    // It ended, and the call that asked it never came back.
    EndedAndTheCallNeverCameBack,
    // There was none on the bus when asked.
    NoneWhenAsked,
};

// How a keychain comes to answer without an item Kelvora stored.
enum class EmptyRead { ItemGoneBehind, OtherBackendForced };

// Stands for a call into the keyring that never comes back until the test lets it go.
struct HeldUnlock {
    QSemaphore letGo;
    std::atomic<QThread *> thread{nullptr};
};

} // namespace

Q_DECLARE_METATYPE(FirstKeyring)
Q_DECLARE_METATYPE(EmptyRead)

class KeychainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsAreKeptByServiceAndAccount_data();
    void itemsAreKeptByServiceAndAccount();
    void privateFileIsTheUsersAlone();
    void damagedFileIsKeptAsItIsAndNothingSecretIsLogged();
    void standardKeychainOfASandboxIsItsPrivateFile();
    void theKeychainThatHoldsTheSecretsIsRemembered();
    void itemsKnownToHoldNothingAreToldApart();
    void readsNeverTakeAStoredItemForNone_data();
    void readsNeverTakeAStoredItemForNone();
    void secretServiceReadsSayWhyTheyFail();
    void writesToALockedKeyringNeverWaitForTheUser();
    void nextKeyringIsAskedWhenTheOneAskedIsGone_data();
    void nextKeyringIsAskedWhenTheOneAskedIsGone();
};

void KeychainTest::itemsAreKeptByServiceAndAccount_data() {
    QTest::addColumn<Keychain::Backend>("backend");
    QTest::newRow("private file") << Keychain::Backend::PrivateFile;
    QTest::newRow("secret service") << Keychain::Backend::SecretService;
}

void KeychainTest::itemsAreKeptByServiceAndAccount() {
    QFETCH(Keychain::Backend, backend);
    if (backend == Keychain::Backend::SecretService) {
        if (!qEnvironmentVariableIsSet("KELVORA_SECRET_SERVICE_TEST")) {
            QSKIP("runs in a private keyring session (test_keychain_secret_service)");
        }
        QVERIFY(Keychain::secretServiceAvailable());
    }
    TestSandbox sandbox;
    Keychain keychain(backend);
    const QString service = QStringLiteral("kelvora-test-") + QUuid::createUuid().toString();
    const QString other = service + QStringLiteral("-other");
    const QString account = QStringLiteral("ServerRootDefaultsKey");
    Error error;

    QVERIFY(keychain.password(service, account, &error).isNull());
    QVERIFY(!error);

    QVERIFY2(keychain.setPassword(service, account, QStringLiteral("/Pennrow"), &error),
             qPrintable(error.description()));
    QVERIFY(keychain.setPassword(service, QStringLiteral("kPasscode"), QString(), &error));
    QVERIFY(keychain.setPassword(other, account, QStringLiteral("pässwörd ✓"), &error));
    QCOMPARE(keychain.password(service, account, &error), QStringLiteral("/Pennrow"));
    QVERIFY(!error);
    const QString empty = keychain.password(service, QStringLiteral("kPasscode"), &error);
    QVERIFY(empty.isEmpty() && !empty.isNull());
    QCOMPARE(keychain.password(other, account), QStringLiteral("pässwörd ✓"));

    QVERIFY(keychain.setPassword(service, account, QStringLiteral("css,txt"), &error));
    QVERIFY(keychain.setPassword(service, account, QStringLiteral("css,txt"), &error));
    QCOMPARE(keychain.password(service, account), QStringLiteral("css,txt"));

    QVERIFY(keychain.deletePassword(service, account, &error));
    QVERIFY(keychain.password(service, account, &error).isNull());
    QVERIFY(!error);
    QVERIFY(keychain.deletePassword(service, account, &error));
    QCOMPARE(keychain.password(other, account), QStringLiteral("pässwörd ✓"));
    QVERIFY(keychain.deletePassword(other, account));
    QVERIFY(keychain.deletePassword(service, QStringLiteral("kPasscode")));

    if (backend == Keychain::Backend::SecretService) {
        QVERIFY(!QFileInfo::exists(Keychain::privateFilePath()));
    }
}

void KeychainTest::privateFileIsTheUsersAlone() {
    TestSandbox sandbox;
    Keychain keychain(Keychain::Backend::PrivateFile);
    const QString path = keychain.filePath();
    QVERIFY(path.startsWith(sandbox.path() + QLatin1Char('/')));

    const mode_t previousMask = ::umask(0);
    const bool stored =
        keychain.setPassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p"));
    ::umask(previousMask);
    QVERIFY(stored);
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});

    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QCOMPARE(keychain.password(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("p"));
    QCOMPARE(modeOf(path), mode_t(0600));
}

void KeychainTest::damagedFileIsKeptAsItIsAndNothingSecretIsLogged() {
    TestSandbox sandbox;
    const QString secret = QStringLiteral("hunter2-do-not-log");
    const QString path = sandbox.path() + QStringLiteral("/keys/keychain.json");
    Keychain keychain(Keychain::Backend::PrivateFile, path);
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    struct Restore {
        QtMessageHandler handler;
        ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};
    QVERIFY(Keychain::takeDamagedFilesFound().isEmpty());

    QVERIFY(keychain.setPassword(QStringLiteral("s"), QStringLiteral("a"), secret));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const QByteArray strayByte = whole + "x";
    const QByteArray cutOff = whole.left(whole.indexOf(secret.toUtf8()) + secret.size());
    const auto damage = [&file](const QByteArray &bytes) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(bytes);
        file.close();
        return true;
    };
    const auto onDisk = [&file] {
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray bytes = file.readAll();
        file.close();
        return bytes;
    };

    for (const QByteArray &damaged : {strayByte, cutOff}) {
        QVERIFY(damage(damaged));
        // Nothing in it counts as absent: reads, writes and removals fail, and the file stays
        // as it is, told once.
        Error error;
        QVERIFY(keychain.password(QStringLiteral("s"), QStringLiteral("a"), &error).isNull());
        QCOMPARE(error.code(), int(platform::KeychainDamagedError));
        QVERIFY(keychain.password(QStringLiteral("s"), QStringLiteral("b"), &error).isNull());
        QCOMPARE(error.code(), int(platform::KeychainDamagedError));
        QVERIFY(!keychain.setPassword(QStringLiteral("s"), QStringLiteral("b"), secret, &error));
        QCOMPARE(error.code(), int(platform::KeychainDamagedError));
        QVERIFY(!keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a"), &error));
        QCOMPARE(error.code(), int(platform::KeychainDamagedError));
        QCOMPARE(onDisk(), damaged);
        QCOMPARE(Keychain::takeDamagedFilesFound(), QStringList{path});
        QVERIFY(Keychain::takeDamagedFilesFound().isEmpty());

        // Mended by hand, it is read again as it was, and a later damage is told again.
        QVERIFY(damage(whole));
        QCOMPARE(keychain.password(QStringLiteral("s"), QStringLiteral("a"), &error), secret);
        QVERIFY(!error);
    }
    for (const QString &message : std::as_const(capturedMessages)) {
        QVERIFY2(!message.contains(secret), qPrintable(message));
    }
}

void KeychainTest::standardKeychainOfASandboxIsItsPrivateFile() {
    TestSandbox sandbox;
    qunsetenv("KELVORA_KEYCHAIN");
    Keychain &keychain = Keychain::standard();
    QCOMPARE(keychain.backend(), Keychain::Backend::PrivateFile);
    QVERIFY(keychain.filePath().startsWith(sandbox.path() + QLatin1Char('/')));
    QVERIFY(keychain.setPassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
    QVERIFY(QFileInfo::exists(keychain.filePath()));
}

// The backend that holds the secrets is chosen once and kept: a Secret Service remembered is
// waited for (a read says it cannot reach it, never that nothing is stored), and a sandbox whose
// secrets are in its keychain file keeps the file.
void KeychainTest::theKeychainThatHoldsTheSecretsIsRemembered() {
    qunsetenv("KELVORA_KEYCHAIN");
    // Where a Secret Service runs that the test cannot end, it is not missed.
    if (PrivateKeyring::available() || !Keychain::secretServiceAvailable()) {
        TestSandbox sandbox;
        QVERIFY(Keychain::rememberBackend(Keychain::Backend::SecretService));
        Keychain &keychain = Keychain::standard();
        QCOMPARE(keychain.backend(), Keychain::Backend::SecretService);
        Error error;
        QVERIFY(keychain.password(QStringLiteral("Lorvent"), QStringLiteral("kPasscode"), &error)
                    .isNull());
        QCOMPARE(error.domain(), platform::KeychainErrorDomain);
        QCOMPARE(error.code(), int(platform::KeychainUnavailableError));
        QVERIFY(!QFileInfo::exists(Keychain::privateFilePath()));
        QCOMPARE(Keychain::standardBackend(), Keychain::Backend::SecretService);
    }
    {
        // An earlier Kelvora kept its secrets in the file: the file it stays.
        TestSandbox sandbox;
        Keychain file(Keychain::Backend::PrivateFile);
        QVERIFY(file.setPassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QCOMPARE(Keychain::standardBackend(), Keychain::Backend::PrivateFile);
        QFile record(Keychain::recordPath());
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll().contains("\"backend\": \"file\""));
        QCOMPARE(Keychain::standard().password(QStringLiteral("s"), QStringLiteral("a")),
                 QStringLiteral("p"));
    }
}

// The record says which items hold a value, so that one that never held any is not taken for a
// passcode while the keychain cannot be read; an earlier Kelvora's items, unknown, may hold one.
void KeychainTest::itemsKnownToHoldNothingAreToldApart() {
    qunsetenv("KELVORA_KEYCHAIN");
    {
        TestSandbox sandbox;
        Keychain &keychain = Keychain::standard();
        const QString service = QStringLiteral("Lorvent");
        const QString account = QStringLiteral("kPasscode");
        QVERIFY(!keychain.mayHold(service, account));
        QVERIFY(keychain.setPassword(service, account, QStringLiteral("hash")));
        QVERIFY(keychain.mayHold(service, account));
        QVERIFY(keychain.setPassword(service, account, QString()));
        QVERIFY(!keychain.mayHold(service, account));
        QVERIFY(keychain.setPassword(service, account, QStringLiteral("hash")));
        QVERIFY(keychain.deletePassword(service, account));
        QVERIFY(!keychain.mayHold(service, account));
        // A write that fails leaves the item as it was.
        QVERIFY(QFile::remove(keychain.filePath()) || !QFileInfo::exists(keychain.filePath()));
        QVERIFY(QDir().mkpath(keychain.filePath()));
        QVERIFY(!keychain.setPassword(service, account, QStringLiteral("hash")));
        QVERIFY(!keychain.mayHold(service, account));
    }
    {
        TestSandbox sandbox;
        Keychain file(Keychain::Backend::PrivateFile);
        QVERIFY(file.setPassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("p")));
        QVERIFY(Keychain::standard().mayHold(QStringLiteral("Lorvent"), QStringLiteral("x")));
    }
}

void KeychainTest::readsNeverTakeAStoredItemForNone_data() {
    QTest::addColumn<EmptyRead>("read");
    QTest::newRow("the item gone behind Kelvora's back") << EmptyRead::ItemGoneBehind;
    QTest::newRow("the other backend forced") << EmptyRead::OtherBackendForced;
}

// The record says what was stored here: a read that finds nothing leaves it saying so, and a
// backend forced in place of the recorded one writes nothing into it. Only a removal made here,
// through the recorded backend, forgets the item.
void KeychainTest::readsNeverTakeAStoredItemForNone() {
    QFETCH(EmptyRead, read);
    qunsetenv("KELVORA_KEYCHAIN");
    TestSandbox sandbox;
    const QString service = QStringLiteral("Lorvent");
    const QString account = QStringLiteral("kPasscode");
    if (read == EmptyRead::OtherBackendForced) {
        // Stored in the keyring by the runs before.
        QVERIFY(QDir().mkpath(QFileInfo(Keychain::recordPath()).path()));
        QFile written(Keychain::recordPath());
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(R"({"backend": "secret-service", "itemsKnown": true, "items": [
                          {"service": "Lorvent", "account": "kPasscode", "holds": true}]})");
        written.close();
        qputenv("KELVORA_KEYCHAIN", "file");
    }
    Keychain &keychain = Keychain::standard();
    if (read == EmptyRead::ItemGoneBehind)
        QVERIFY(keychain.setPassword(service, account, QStringLiteral("hash")));
    QVERIFY(keychain.recordedAsHolding(service, account));
    QFile record(Keychain::recordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray recordBefore = record.readAll();
    record.close();

    if (read == EmptyRead::ItemGoneBehind) {
        Keychain sameFile(Keychain::Backend::PrivateFile, keychain.filePath());
        QVERIFY(sameFile.deletePassword(service, account));
    } else {
        QVERIFY(keychain.setPassword(service, account, QString()));
        QVERIFY(keychain.deletePassword(service, account));
    }
    Error error;
    QVERIFY(keychain.password(service, account, &error).isNull());
    QVERIFY(!error);
    QVERIFY(keychain.recordedAsHolding(service, account));
    QVERIFY(keychain.mayHold(service, account));
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), recordBefore);
    record.close();
    qunsetenv("KELVORA_KEYCHAIN");

    if (read == EmptyRead::ItemGoneBehind) {
        // The removal made here is the one that counts.
        QVERIFY(keychain.deletePassword(service, account));
        QVERIFY(!keychain.recordedAsHolding(service, account));
        QVERIFY(!keychain.mayHold(service, account));
    }
}

// A real gnome-keyring: a locked keyring and a Secret Service that is gone are each said as
// such, never read as "nothing stored"; asking to unlock with no prompt to answer (a cancelled
// prompt) unlocks nothing; a service that comes back is read again.
void KeychainTest::secretServiceReadsSayWhyTheyFail() {
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_keychain_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    TestSandbox sandbox;
    PrivateKeyring keyring;
    QVERIFY(keyring.start());
    QVERIFY(Keychain::rememberBackend(Keychain::Backend::SecretService));
    Keychain &keychain = Keychain::standard();
    const QString service = QStringLiteral("kelvora-test-") + QUuid::createUuid().toString();
    const QString account = QStringLiteral("kPasscode");
    QVERIFY(keychain.setPassword(service, account, QStringLiteral("hash")));
    Error error;
    QCOMPARE(keychain.password(service, account, &error), QStringLiteral("hash"));
    QVERIFY(!error);

    QVERIFY(keyring.lock());
    QVERIFY(keychain.password(service, account, &error).isNull());
    QCOMPARE(error.code(), int(platform::KeychainLockedError));
    QVERIFY(keychain.mayHold(service, account));
    platform::KeychainAccess &access = platform::KeychainAccess::shared();
    QSignalSpy answered(&access, &platform::KeychainAccess::unlockAnswered);
    access.requestUnlock(service, account);
    QVERIFY(answered.wait(20000));
    QCOMPARE(answered.first().first().toBool(), false);
    QVERIFY(keyring.locked());
    QVERIFY(keychain.password(service, account, &error).isNull());
    QCOMPARE(error.code(), int(platform::KeychainLockedError));

    QVERIFY(keyring.unlock());
    QCOMPARE(keychain.password(service, account, &error), QStringLiteral("hash"));

    QVERIFY(keyring.stop());
    QVERIFY(keychain.password(service, account, &error).isNull());
    QCOMPARE(error.code(), int(platform::KeychainUnavailableError));
    QCOMPARE(Keychain::standard().backend(), Keychain::Backend::SecretService);
    QVERIFY(keyring.start());
    QCOMPARE(keychain.password(service, account, &error), QStringLiteral("hash"));
    QVERIFY(keychain.deletePassword(service, account));
}

// Writes into a locked keyring neither put up the keyring's prompt nor wait for it: the keyring
// asks the user (who never answers here) on a thread of its own, while the writes are kept, in
// order, and read as written; none goes to the private file. Once the keyring is unlocked (from
// the desktop), they are in it. A write that waited for the prompt on this thread would never
// come back: the watchdog ends the test then.
void KeychainTest::writesToALockedKeyringNeverWaitForTheUser() {
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_keychain_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    TestSandbox sandbox;
    PrivateKeyring keyring;
    QVERIFY(keyring.start());
    QVERIFY(keyring.holdPrompts());
    QVERIFY(Keychain::rememberBackend(Keychain::Backend::SecretService));
    Keychain &keychain = Keychain::standard();
    // What the keyring itself holds, read past what this keychain keeps.
    Keychain keyringItself(Keychain::Backend::SecretService);
    const QString service = QStringLiteral("kelvora-test-") + QUuid::createUuid().toString();
    const QString root = QStringLiteral("ServerRootDefaultsKey");
    const QString token = QStringLiteral("DropboxAccessToken");
    const QString refresh = QStringLiteral("DropboxRefreshToken");
    const QString secret = QStringLiteral("refresh-token-kept-in-memory-only");
    Error error;
    QVERIFY2(keychain.setPassword(service, root, QStringLiteral("/Before"), &error),
             qPrintable(error.description()));
    QVERIFY(keychain.setPassword(service, token, QStringLiteral("old-token")));
    QVERIFY(!keychain.hasPendingWrites());
    QVERIFY(keyring.lock());

    {
        const Watchdog watchdog(30000, "a keychain write waited for the keyring's prompt");
        QVERIFY(keychain.setPassword(service, root, QStringLiteral("/Notes"), &error));
        QVERIFY(!error);
        QVERIFY(keychain.deletePassword(service, token, &error));
        QVERIFY(keychain.setPassword(service, refresh, secret));
        QVERIFY(keychain.setPassword(service, QStringLiteral("kPasscode"), QStringLiteral("h1")));
        QVERIFY(keychain.setPassword(service, QStringLiteral("kPasscode"), QStringLiteral("h2")));
    }
    QCOMPARE(keychain.pendingItems(), QStringList({service + QStringLiteral("/") + root,
                                                   service + QStringLiteral("/") + token,
                                                   service + QStringLiteral("/") + refresh,
                                                   service + QStringLiteral("/kPasscode")}));
    QCOMPARE(keychain.password(service, root, &error), QStringLiteral("/Notes"));
    QVERIFY(!error);
    QVERIFY(keychain.password(service, token, &error).isNull());
    QVERIFY(!error);
    QCOMPARE(keychain.password(service, QStringLiteral("kPasscode")), QStringLiteral("h2"));
    QVERIFY(keyringItself.password(service, root, &error).isNull());
    QCOMPARE(error.code(), int(platform::KeychainLockedError));
    // Kept in memory alone: in no file of the sandbox or the home folder.
    QVERIFY(!QFileInfo::exists(Keychain::privateFilePath()));
    QCOMPARE(filesHolding({sandbox.path(), QDir::homePath()}, secret.toUtf8()), QStringList());
    // The keyring asks the user, and the question is held.
    QTRY_VERIFY_WITH_TIMEOUT(keyring.promptsHeld() > 0, 10000);
    QVERIFY(keychain.hasPendingWrites());

    QVERIFY(keyring.unlock());
    QTRY_VERIFY_WITH_TIMEOUT(!keychain.hasPendingWrites(),
                             3 * platform::KeychainAccess::RetryIntervalMs + 5000);
    QCOMPARE(keyringItself.password(service, root), QStringLiteral("/Notes"));
    QVERIFY(keyringItself.password(service, token, &error).isNull());
    QVERIFY(!error);
    QCOMPARE(keyringItself.password(service, refresh), secret);
    QCOMPARE(keyringItself.password(service, QStringLiteral("kPasscode")), QStringLiteral("h2"));
    QVERIFY(!QFileInfo::exists(Keychain::privateFilePath()));
    // Asked once for all the writes kept.
    QCOMPARE(keyring.promptsHeld(), 1);
    for (const QString &account : {root, refresh, QStringLiteral("kPasscode")})
        QVERIFY(keychain.deletePassword(service, account));
}

void KeychainTest::nextKeyringIsAskedWhenTheOneAskedIsGone_data() {
    QTest::addColumn<FirstKeyring>("first");
    QTest::newRow("ended while its prompt was held") << FirstKeyring::EndedWhilePrompting;
    QTest::newRow("ended, its call never came back") << FirstKeyring::EndedAndTheCallNeverCameBack;
    QTest::newRow("none on the bus when asked") << FirstKeyring::NoneWhenAsked;
}

// A write kept for a locked keyring asks the keyring to unlock. When the keyring asked is gone
// before it answers (the keyring daemon ended or restarts while its prompt shows, or none was on
// the bus), the question is not left hanging on it: the next keyring that comes up, locked, is
// asked, and the write lands once it is unlocked. A prompt given up says nothing when its call
// comes back at last, and a prompt left behind by an earlier keyring blocks nothing.
void KeychainTest::nextKeyringIsAskedWhenTheOneAskedIsGone() {
    QFETCH(FirstKeyring, first);
    if (!PrivateKeyring::available())
        QSKIP("runs in a private keyring session (test_keychain_keyring)");
    qunsetenv("KELVORA_KEYCHAIN");
    TestSandbox sandbox;
    PrivateKeyring keyring;
    QVERIFY(keyring.start());
    QVERIFY(keyring.holdPrompts());
    QVERIFY(Keychain::rememberBackend(Keychain::Backend::SecretService));
    Keychain &keychain = Keychain::standard();
    Keychain keyringItself(Keychain::Backend::SecretService);
    platform::KeychainAccess &access = platform::KeychainAccess::shared();
    // A prompt still held for the keyring of the test before, which has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!access.isUnlocking(), 10000);
    QSignalSpy answered(&access, &platform::KeychainAccess::unlockAnswered);
    const QString service = QStringLiteral("kelvora-test-") + QUuid::createUuid().toString();
    const QString account = QStringLiteral("DropboxAccessToken");

    // The thread may outlive this test; what it shares with it is its own.
    auto held = std::make_shared<HeldUnlock>();
    if (first == FirstKeyring::EndedAndTheCallNeverCameBack) {
        auto calls = std::make_shared<std::atomic<int>>(0);
        access.setUnlockForTesting([held, calls](const QString &item, const QString &name) {
            if (calls->fetch_add(1) > 0)
                return Keychain::standard().unlock(item, name);
            held->thread = QThread::currentThread();
            held->letGo.acquire();
            return false;
        });
    }
    const auto restore = qScopeGuard([&access] { access.setUnlockForTesting({}); });

    if (first == FirstKeyring::NoneWhenAsked)
        QVERIFY(keyring.stop());
    else
        QVERIFY(keyring.lock());
    QVERIFY(keychain.setPassword(service, account, QStringLiteral("token")));
    QVERIFY(keychain.hasPendingWrites());
    switch (first) {
    case FirstKeyring::EndedWhilePrompting:
        QTRY_COMPARE_WITH_TIMEOUT(keyring.promptsHeld(), 1, 10000);
        break;
    case FirstKeyring::EndedAndTheCallNeverCameBack:
        QTRY_VERIFY_WITH_TIMEOUT(held->thread.load() != nullptr, 10000);
        break;
    case FirstKeyring::NoneWhenAsked:
        break;
    }
    QVERIFY(keyring.stop());
    QTRY_VERIFY_WITH_TIMEOUT(!access.isUnlocking(), 10000);
    const int promptsBefore = keyring.promptsHeld();

    QVERIFY(keyring.start(PrivateKeyring::LoginKeyring::Locked));
    QVERIFY(keyring.locked());
    QTRY_COMPARE_WITH_TIMEOUT(keyring.promptsHeld(), promptsBefore + 1, 10000);
    QVERIFY(access.isUnlocking());
    QVERIFY(keyring.locked());
    QVERIFY(keyringItself.password(service, account).isNull());
    QVERIFY(keychain.hasPendingWrites());

    QVERIFY(keyring.unlock());
    QTRY_VERIFY_WITH_TIMEOUT(!keychain.hasPendingWrites(),
                             3 * platform::KeychainAccess::RetryIntervalMs + 5000);
    QCOMPARE(keyringItself.password(service, account), QStringLiteral("token"));

    if (first == FirstKeyring::EndedAndTheCallNeverCameBack) {
        const QPointer<QThread> givenUp = held->thread.load();
        held->letGo.release();
        QTRY_VERIFY(givenUp.isNull());
    }
    // The prompt given up answered nothing, and the one put to this keyring is still held.
    QCOMPARE(answered.count(), 0);
    QVERIFY(access.isUnlocking());
    QCOMPARE(keyring.promptsHeld(), promptsBefore + 1);
    QVERIFY(keychain.deletePassword(service, account));
}

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
