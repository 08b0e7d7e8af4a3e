#include "SyncFixture.h"

#include "components/dropbox/ContentHash.h"

#include "HeapWatch.h"

#include <QtTest>

// A file larger than one upload request may carry goes up in an upload session, piece by piece,
// and comes down again, without the sync ever holding it in memory.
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

QTEST_GUILESS_MAIN(SyncLargeTest)
#include "tst_synclarge.moc"
