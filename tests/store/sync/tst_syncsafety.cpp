#include "SyncFixture.h"

#include "components/dropbox/DownloadLimits.h"

#include "HeapWatch.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

int downloadsOf(SyncFixture &f, const QString &relative) {
    int count = 0;
    for (const QJsonObject &request : f.emulator.requestLog()) {
        if (request.value("route").toString() == u"files/download" &&
            request.value("path").toString() == f.server(relative)) {
            ++count;
        }
    }
    return count;
}

mode_t modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                      : mode_t(-1);
}

// The umask of the process for as long as it lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

} // namespace

// What the sync does where someone else decides what it meets: a server that lies about its
// downloads, and the user's umask.
class SyncSafetyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void hostileDownloadsAreCut_data();
    void hostileDownloadsAreCut();
    void downloadsTakeTheUmask();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncSafetyTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncSafetyTest::cleanupTestCase() {
    m_emulator.reset();
}

void SyncSafetyTest::hostileDownloadsAreCut_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("requests"); // downloads of the file the sync sends
    QTest::addColumn<QString>("says"); // part of the error the file's row shows
    // Refused bodies are not asked for again; a stalled one is, like any network failure.
    QTest::newRow("endless body") << QByteArray(R"({"body":"endless"})") << 1 << "goes on past";
    QTest::newRow("body longer than its entry")
        << QByteArray(R"({"body":"oversize","extra_bytes":4194304})") << 1 << "announced";
    QTest::newRow("slow drip") << QByteArray(R"({"body":"drip","drip_ms":300})") << 4 << "stalled";
}

void SyncSafetyTest::hostileDownloadsAreCut() {
    QFETCH(QByteArray, fault);
    QFETCH(int, requests);
    QFETCH(QString, says);
    SyncFixture f(*m_emulator);
    dropbox::DownloadLimits limits;
    limits.stallWindowMs = 1000;
    limits.minimumBytesPerWindow = 1024;
    f.clients.setDownloadLimits(limits);
    QByteArray text;
    for (int i = 0; text.size() < 256 * 1024; ++i) {
        text += "line " + QByteArray::number(i) + " of what the server holds\n";
    }
    QVERIFY(f.writeServer("notes.txt", text));
    QVERIFY(f.writeServer("other.txt", "an honest file\n"));
    QVERIFY(f.syncFolder({}));
    QCOMPARE(f.readLocal("notes.txt"), text);

    // The server changes the file, then lies about every download of it.
    QVERIFY(f.writeServer("notes.txt", text + "one more line\n"));
    QJsonObject faultObject = QJsonDocument::fromJson(fault).object();
    faultObject.insert("route", "files/download");
    faultObject.insert("count", -1);
    QVERIFY(f.emulator.addFault(faultObject));
    QVERIFY(f.emulator.clearRequestLog());

    qint64 peak = 0;
    {
        const HeapWatch heap;
        QVERIFY(f.syncFolder({}));
        peak = heap.peakGrowth();
    }
    // An endless body ends at the entry's size, not in memory.
    QVERIFY2(peak < 8 * 1024 * 1024, qPrintable(QString::number(peak)));
    QCOMPARE(downloadsOf(f, "notes.txt"), requests);
    QCOMPARE(f.controller->stateForPath(f.local("notes.txt")), PathStateError);
    const QString error = f.controller->errorForPath(f.local("notes.txt")).description();
    QVERIFY2(error.contains(says), qPrintable(error));
    // The local file keeps its last good text, and no partial download stays beside it.
    QCOMPARE(f.readLocal("notes.txt"), text);
    QCOMPARE(QDir(f.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"notes.txt", "other.txt"}));

    // Once the server behaves, the next sync brings the file.
    QVERIFY(f.emulator.clearFaults());
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("notes.txt"), text + "one more line\n");
    QCOMPARE(f.controller->stateForPath(f.local("notes.txt")), PathStateSynced);
}

void SyncSafetyTest::downloadsTakeTheUmask() {
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("kept.txt", "a file the user keeps to themselves\n"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(QFile::setPermissions(f.local("kept.txt"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    const ScopedUmask mask(077);
    QVERIFY(f.writeServer("new.txt", "new on the server\n"));
    QVERIFY(f.writeServer("Folder/deep.txt", "deeper\n"));
    QVERIFY(f.writeServer("kept.txt", "changed on the server\n"));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal("new.txt"), QByteArray("new on the server\n"));
    QCOMPARE(modeOf(f.local("new.txt")), mode_t(0600));
    QCOMPARE(modeOf(f.local("Folder/deep.txt")), mode_t(0600));
    QCOMPARE(modeOf(f.local("Folder")), mode_t(0700));
    // A file the server changed keeps the permissions it had.
    QCOMPARE(f.readLocal("kept.txt"), QByteArray("changed on the server\n"));
    QCOMPARE(modeOf(f.local("kept.txt")), mode_t(0600));
}

QTEST_GUILESS_MAIN(SyncSafetyTest)
#include "tst_syncsafety.moc"
