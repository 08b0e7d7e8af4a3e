#include "SyncFixture.h"

#include "components/dropbox/ContentHash.h"
#include "components/dropbox/UserClient.h"
#include "store/SyncFiles.h"

#include "HeapWatch.h"

#include <QtTest>

// A file larger than one upload request may carry goes up in an upload session, piece by piece,
// and comes down again, without the sync ever holding it in memory. An upload the server refuses
// shows why on the file's row and is not sent again as long as the file stays as it is.
namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 LargeSize = 200 * MiB;

// Writes size bytes of text to path, each 1 MiB piece different from the others.
bool writeLargeText(const QString &path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray piece(MiB, 'x');
    for (qint64 written = 0; written < size; written += piece.size()) {
        const QByteArray label = "piece " + QByteArray::number(written / MiB) + "\n";
        piece.replace(0, label.size(), label);
        if (file.write(piece.constData(), qMin<qint64>(piece.size(), size - written)) < 0) {
            return false;
        }
    }
    return true;
}

QString serverHash(DropboxEmulator &emulator, const QString &path) {
    for (const QJsonObject &entry : emulator.tree()) {
        if (entry.value(QLatin1String("path_display")).toString() == path) {
            return entry.value(QLatin1String("content_hash")).toString();
        }
    }
    return {};
}

} // namespace

class SyncLargeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void largeFileGoesUpAndDownInPieces();
    void largeFileReadAgainIsJudgedByItsContent();
    void refusedUploadShowsOnItsRowUntilTheFileChanges_data();
    void refusedUploadShowsOnItsRowUntilTheFileChanges();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncLargeTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncLargeTest::largeFileGoesUpAndDownInPieces() {
    SyncFixture f(*m_emulator);
    QVERIFY(writeLargeText(f.local(QStringLiteral("Big/large.txt")), LargeSize));
    const QString localHash =
        dropbox::ContentHash::ofFile(f.local(QStringLiteral("Big/large.txt")));
    QVERIFY(!localHash.isEmpty());

    // Up: more than one request may carry, so in a session; the sync holds a piece at a time.
    f.emulator.clearRequestLog();
    {
        const HeapWatch heap;
        QVERIFY(f.syncAll(120000));
        QVERIFY2(heap.peakGrowth() < 64 * MiB, qPrintable(QString::number(heap.peakGrowth())));
    }
    const QStringList sent = f.transfers();
    QVERIFY2(!sent.contains(QStringLiteral("files/upload ") + f.server("Big/large.txt")),
             qPrintable(sent.join(QLatin1Char('\n'))));
    QCOMPARE(sent.count(QStringLiteral("files/upload_session/start ")), 1);
    QVERIFY(sent.count(QStringLiteral("files/upload_session/append_v2 ")) >= 1);
    QCOMPARE(sent.count(QStringLiteral("files/upload_session/finish ")), 1);
    QCOMPARE(serverHash(f.emulator, f.server(QStringLiteral("Big/large.txt"))), localHash);
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.record(QStringLiteral("Big/large.txt"))->pathState(), PathStateSynced);

    // Down: the server file is renamed; it comes down under its new name, streamed to disk.
    QVERIFY(f.emulator.move(f.server(QStringLiteral("Big/large.txt")),
                            f.server(QStringLiteral("Big/renamed.txt"))));
    {
        const HeapWatch heap;
        QVERIFY(f.syncAll(120000));
        QVERIFY2(heap.peakGrowth() < 64 * MiB, qPrintable(QString::number(heap.peakGrowth())));
    }
    QVERIFY(!QFileInfo::exists(f.local(QStringLiteral("Big/large.txt"))));
    QCOMPARE(dropbox::ContentHash::ofFile(f.local(QStringLiteral("Big/renamed.txt"))), localHash);
    QVERIFY(f.syncUntilQuiet());
}

// A file large enough to be read off the event loop: touched, it is found unchanged and nothing
// is sent; changed in its middle with its size and time kept, it goes up.
void SyncLargeTest::largeFileReadAgainIsJudgedByItsContent() {
    SyncFixture f(*m_emulator);
    const QString name = QStringLiteral("Big/read.txt");
    const QString path = f.local(name);
    QVERIFY(writeLargeText(path, 8 * MiB));
    QVERIFY(f.syncUntilQuiet());
    const QDateTime synced = QFileInfo(path).lastModified();

    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(synced.addSecs(60), QFileDevice::FileModificationTime));
    }
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
    QCOMPARE(f.record(name)->localStamp(), SyncFiles::fileStamp(path));

    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4 * MiB + 10));
        QCOMPARE(file.write("EDITED"), 6);
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(synced.addSecs(60), QFileDevice::FileModificationTime));
    }
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(serverHash(f.emulator, f.server(name)), dropbox::ContentHash::ofFile(path));
    QCOMPARE(f.record(name)->pathState(), PathStateSynced);
}

void SyncLargeTest::refusedUploadShowsOnItsRowUntilTheFileChanges_data() {
    QTest::addColumn<QString>("limit");
    QTest::addColumn<qint64>("clientRequestBytes");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("transfer"); // the request that carried the file
    // The server takes less in one request than the client sends whole, as Dropbox refuses a
    // file over 150 MiB sent in one piece.
    QTest::newRow("one request") << QStringLiteral("max_upload_size") << 150 * MiB
                                 << QStringLiteral("payload_too_large")
                                 << QStringLiteral("files/upload /Pennrow/Notes/long.txt");
    // The file goes up in a session, and the session grows past what the server keeps of one file.
    QTest::newRow("a session") << QStringLiteral("max_file_size") << qint64(32 * 1024)
                               << QStringLiteral("too_large")
                               << QStringLiteral("files/upload_session/start ");
}

void SyncLargeTest::refusedUploadShowsOnItsRowUntilTheFileChanges() {
    QFETCH(QString, limit);
    QFETCH(qint64, clientRequestBytes);
    QFETCH(QString, refusal);
    QFETCH(QString, transfer);
    SyncFixture f(*m_emulator);
    QVERIFY(f.clients.authorizedClient());
    f.clients.authorizedClient()->setUploadLimits({clientRequestBytes, 16 * 1024});
    QVERIFY(f.emulator.setConfig({{limit, 64 * 1024}}));
    const QString name = QStringLiteral("Notes/long.txt");
    QVERIFY(f.writeLocal(QStringLiteral("Notes/short.txt"), "short\n"));
    QVERIFY(f.writeLocal(name, QByteArray(100 * 1024, 'a')));
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers().count(transfer), 1);
    QCOMPARE(f.controller->stateForPath(f.local(name)), PathStateError);
    const QString why = f.controller->errorForPath(f.local(name)).description();
    QVERIFY2(why.startsWith(QLatin1String("The file is too large for Dropbox.")), qPrintable(why));
    QVERIFY2(why.contains(refusal), qPrintable(why));
    // The other files of the folder go up as usual.
    QCOMPARE(f.readServer(QStringLiteral("Notes/short.txt")), QByteArray("short\n"));

    // Refused as it stands, it is not sent again: the next syncs are quiet, the row keeps the
    // reason and the file stays as it is.
    QVERIFY(f.syncUntilQuiet(1));
    QVERIFY(f.syncUntilQuiet(1));
    QCOMPARE(f.controller->stateForPath(f.local(name)), PathStateError);
    QCOMPARE(f.controller->errorForPath(f.local(name)).description(), why);
    QVERIFY(!f.serverTree().contains(name));
    QCOMPARE(f.readLocal(name), QByteArray(100 * 1024, 'a'));

    // Once the file changes it is tried again.
    QVERIFY(f.emulator.setConfig({{limit, 1024 * 1024}}));
    QVERIFY(f.writeLocal(name, QByteArray(100 * 1024, 'b')));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readServer(name), QByteArray(100 * 1024, 'b'));
    QCOMPARE(f.controller->stateForPath(f.local(name)), PathStateSynced);
}

QTEST_GUILESS_MAIN(SyncLargeTest)
#include "tst_synclarge.moc"
