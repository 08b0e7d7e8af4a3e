#include "platform/CloudKeyValueStore.h"
#include "platform/DamagedFile.h"
#include "platform/UserDefaults.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::CloudKeyValueStore;
using platform::UserDefaults;

namespace {

// Replaces the mirror file the way a sync client does: a new file renamed over the old one.
bool writeFromOutside(const QString &path, const QJsonObject &values) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(values).toJson()) > 0 &&
           file.commit();
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The copies kept of the damaged file at path, oldest first.
QStringList damagedCopiesOf(const QString &path) {
    const QFileInfo file(path);
    QStringList copies;
    for (const QString &name :
         QDir(file.absolutePath())
             .entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name))
        copies.append(file.absolutePath() + QLatin1Char('/') + name);
    return copies;
}

QJsonObject readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// One device: its own defaults file, mirrored into the shared folder.
struct Peer {
    Peer(const QString &sandbox, const QString &name, const QString &folder)
        : defaults(sandbox + QLatin1Char('/') + name + QStringLiteral(".ini"))
        , mirror(defaults, folder) {}

    UserDefaults defaults;
    CloudKeyValueStore mirror;
};

} // namespace

class CloudKeyValueStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void registrationCopiesTheMirrorIntoTheDefaults();
    void peersSeeEachOthersChangesWithTheirTypes();
    void unregisteredMirrorLeavesFileAndDefaultsApart();
    void ownWritesAreNotTakenForOutsideChanges();
    void localChangeNotYetWrittenWinsOverTheFile();
    void restartDoesNotUndoAChangeThatNeverReachedTheMirror();
    void damagedFileIsSetAsideNotLost();
    void aGarbledSettingsFileSendsNothingToTheMirror();
    void localKeysTravelNeitherWay();
    void sharedFollowsTheSandboxAndTheCloudFolder();

private:
    std::unique_ptr<TestSandbox> m_sandbox;
    QString m_folder;
};

void CloudKeyValueStoreTest::init() {
    m_sandbox = std::make_unique<TestSandbox>();
    m_folder = m_sandbox->path() + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(m_folder));
}

void CloudKeyValueStoreTest::cleanup() {
    m_sandbox.reset();
}

void CloudKeyValueStoreTest::registrationCopiesTheMirrorIntoTheDefaults() {
    Peer peer(m_sandbox->path(), QStringLiteral("a"), m_folder);
    peer.defaults.setString(QStringLiteral("Mine"), QStringLiteral("kept"));
    QVERIFY(writeFromOutside(peer.mirror.filePath(),
                             {{QStringLiteral("Size"), QStringLiteral("@int:20")},
                              {QStringLiteral("Name"), QStringLiteral("@string:x")},
                              {QStringLiteral("Bad"), QStringLiteral("@int:zz")}}));
    QSignalSpy copied(&peer.mirror, &CloudKeyValueStore::changedExternally);
    QVERIFY(!peer.mirror.isRegistered());
    peer.mirror.registerMirror();
    QVERIFY(peer.mirror.isRegistered());

    QCOMPARE(copied.count(), 1);
    QStringList keys = copied.at(0).at(0).toStringList();
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("Name"), QStringLiteral("Size")}));
    QCOMPARE(peer.defaults.object(QStringLiteral("Size")), QVariant(20));
    QCOMPARE(peer.defaults.stringForKey(QStringLiteral("Mine")), QStringLiteral("kept"));
    QVERIFY(!peer.defaults.hasStoredValue(QStringLiteral("Bad")));
}

void CloudKeyValueStoreTest::peersSeeEachOthersChangesWithTheirTypes() {
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    Peer b(m_sandbox->path(), QStringLiteral("b"), m_folder);
    a.mirror.registerMirror();
    b.mirror.registerMirror();
    QSignalSpy seenByB(&b.mirror, &CloudKeyValueStore::changedExternally);

    const QVariant extensions = QStringList{QStringLiteral("txt")};
    a.defaults.setObject(QStringLiteral("Types"), extensions);
    a.defaults.setInteger(QStringLiteral("Sort"), 2);
    a.defaults.setBool(QStringLiteral("Auto"), false);
    QVERIFY(a.mirror.synchronize());
    QTRY_COMPARE(b.defaults.object(QStringLiteral("Auto")), QVariant(false));
    QCOMPARE(b.defaults.object(QStringLiteral("Types")), extensions);
    QCOMPARE(b.defaults.object(QStringLiteral("Sort")).typeId(), QMetaType::LongLong);
    QCOMPARE(b.defaults.integerForKey(QStringLiteral("Sort")), 2);
    QVERIFY(!seenByB.isEmpty());

    // Two replacements in a row: the second is noticed although the first ended the file watch.
    b.defaults.removeObject(QStringLiteral("Sort"));
    QVERIFY(b.mirror.synchronize());
    QTRY_VERIFY(!a.defaults.hasStoredValue(QStringLiteral("Sort")));
    b.defaults.setDouble(QStringLiteral("Spacing"), 5.1);
    QVERIFY(b.mirror.synchronize());
    QTRY_COMPARE(a.defaults.object(QStringLiteral("Spacing")), QVariant(5.1));
    QCOMPARE(a.defaults.object(QStringLiteral("Types")), extensions);

    // Flushed to the defaults file too.
    QVERIFY(a.mirror.synchronize());
    UserDefaults reread(a.defaults.filePath());
    QCOMPARE(reread.object(QStringLiteral("Spacing")), QVariant(5.1));
}

void CloudKeyValueStoreTest::unregisteredMirrorLeavesFileAndDefaultsApart() {
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    // A registered peer watches the same file: once it has taken in two outside changes one
    // after the other, a watch of a's would have taken in the first.
    Peer b(m_sandbox->path(), QStringLiteral("b"), m_folder);
    b.mirror.registerMirror();
    QVERIFY(writeFromOutside(a.mirror.filePath(),
                             {{QStringLiteral("X"), QStringLiteral("@bool:true")}}));
    a.defaults.setString(QStringLiteral("Local"), QStringLiteral("l"));
    QVERIFY(a.mirror.synchronize());
    QTRY_VERIFY(b.defaults.hasStoredValue(QStringLiteral("X")));
    const QJsonObject outside{{QStringLiteral("X"), QStringLiteral("@bool:true")},
                              {QStringLiteral("Y"), QStringLiteral("@bool:true")}};
    QVERIFY(writeFromOutside(a.mirror.filePath(), outside));
    QTRY_VERIFY(b.defaults.hasStoredValue(QStringLiteral("Y")));
    QVERIFY(!a.defaults.hasStoredValue(QStringLiteral("X")));
    QCOMPARE(readFile(a.mirror.filePath()), outside);
    UserDefaults reread(a.defaults.filePath());
    QCOMPARE(reread.stringForKey(QStringLiteral("Local")), QStringLiteral("l"));
}

void CloudKeyValueStoreTest::ownWritesAreNotTakenForOutsideChanges() {
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    a.mirror.registerMirror();
    QSignalSpy copied(&a.mirror, &CloudKeyValueStore::changedExternally);
    a.defaults.setString(QStringLiteral("K"), QStringLiteral("v"));
    // Written without synchronize(), shortly after the change.
    QTRY_COMPARE(readFile(a.mirror.filePath()).value(QStringLiteral("K")).toString(),
                 QStringLiteral("@string:v"));
    QVERIFY(a.mirror.synchronize());
    // Another peer's change comes in after a's own write: when a has taken it in, it has looked
    // at its own write too (one timer takes every change of the file in, in order).
    Peer b(m_sandbox->path(), QStringLiteral("b"), m_folder);
    b.mirror.registerMirror();
    QCOMPARE(b.defaults.stringForKey(QStringLiteral("K")), QStringLiteral("v"));
    b.defaults.setString(QStringLiteral("J"), QStringLiteral("j"));
    QVERIFY(b.mirror.synchronize());
    QTRY_VERIFY(!copied.isEmpty());
    QCOMPARE(copied.count(), 1);
    QCOMPARE(copied.at(0).at(0).toStringList(), QStringList{QStringLiteral("J")});
}

void CloudKeyValueStoreTest::localChangeNotYetWrittenWinsOverTheFile() {
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    a.mirror.registerMirror();
    a.defaults.setString(QStringLiteral("K"), QStringLiteral("local"));
    QVERIFY(writeFromOutside(a.mirror.filePath(),
                             {{QStringLiteral("K"), QStringLiteral("@string:outside")},
                              {QStringLiteral("J"), QStringLiteral("@string:j")}}));
    QVERIFY(a.mirror.synchronize());
    QCOMPARE(a.defaults.stringForKey(QStringLiteral("K")), QStringLiteral("local"));
    QCOMPARE(a.defaults.stringForKey(QStringLiteral("J")), QStringLiteral("j"));
    const QJsonObject written = readFile(a.mirror.filePath());
    QCOMPARE(written.value(QStringLiteral("K")).toString(), QStringLiteral("@string:local"));
    QCOMPARE(written.value(QStringLiteral("J")).toString(), QStringLiteral("@string:j"));
}

void CloudKeyValueStoreTest::restartDoesNotUndoAChangeThatNeverReachedTheMirror() {
    const QString defaultsFile = m_sandbox->path() + QStringLiteral("/a.ini");
    QString mirrorFile;
    {
        Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
        mirrorFile = a.mirror.filePath();
        a.mirror.registerMirror();
        a.defaults.setInteger(QStringLiteral("Size"), 18);
        QVERIFY(a.mirror.synchronize());
        // The program ends before the mirror is written again.
        a.defaults.setInteger(QStringLiteral("Size"), 24);
        QVERIFY(a.defaults.synchronize());
    }
    QVERIFY(
        writeFromOutside(mirrorFile, {{QStringLiteral("Size"), QStringLiteral("@longlong:18")},
                                      {QStringLiteral("Other"), QStringLiteral("@string:peer")}}));
    Peer again(m_sandbox->path(), QStringLiteral("a"), m_folder);
    QCOMPARE(again.defaults.filePath(), defaultsFile);
    again.mirror.registerMirror();
    QCOMPARE(again.defaults.integerForKey(QStringLiteral("Size")), 24);
    QCOMPARE(again.defaults.stringForKey(QStringLiteral("Other")), QStringLiteral("peer"));
}

void CloudKeyValueStoreTest::localKeysTravelNeitherWay() {
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    Peer b(m_sandbox->path(), QStringLiteral("b"), m_folder);
    const QString lock = QStringLiteral("Lock");
    for (Peer *peer : {&a, &b}) {
        peer->defaults.setBool(lock, true);
        peer->mirror.setLocalKeys({lock});
        peer->mirror.registerMirror();
    }
    // Neither written out with the rest, nor taken when another writes it or drops it.
    a.defaults.setBool(lock, false);
    a.defaults.setInteger(QStringLiteral("Sort"), 1);
    QVERIFY(a.mirror.synchronize());
    QTRY_COMPARE(b.defaults.integerForKey(QStringLiteral("Sort")), 1);
    QVERIFY(!readFile(a.mirror.filePath()).contains(lock));
    QVERIFY(b.defaults.boolForKey(lock));
    QJsonObject outside = readFile(a.mirror.filePath());
    outside.insert(lock, QStringLiteral("@bool:false"));
    outside.insert(QStringLiteral("Sort"), QStringLiteral("@int:2"));
    QVERIFY(writeFromOutside(a.mirror.filePath(), outside));
    QTRY_COMPARE(b.defaults.integerForKey(QStringLiteral("Sort")), 2);
    QVERIFY(b.defaults.boolForKey(lock));
    outside.remove(lock);
    outside.insert(QStringLiteral("Sort"), QStringLiteral("@int:3"));
    QVERIFY(writeFromOutside(a.mirror.filePath(), outside));
    QTRY_COMPARE(b.defaults.integerForKey(QStringLiteral("Sort")), 3);
    QVERIFY(b.defaults.hasStoredValue(lock));
    QVERIFY(!a.defaults.boolForKey(lock));
}

// A mirror file that cannot be read gives nothing and is set aside under a dated name (a second
// damage beside the first, which stays), the application is told once of each, and the defaults
// are written out anew without waiting for a change.
void CloudKeyValueStoreTest::damagedFileIsSetAsideNotLost() {
    platform::DamagedFile::takeReports();
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    a.defaults.setString(QStringLiteral("Mine"), QStringLiteral("m"));
    const QList<QByteArray> damages{"{\"K\": \"@string:half", QByteArray("\0\0\0\0", 4)};
    for (qsizetype index = 0; index < damages.size(); ++index) {
        QVERIFY(writeBytes(a.mirror.filePath(), damages[index]));
        if (index == 0)
            a.mirror.registerMirror();
        QTRY_COMPARE(readFile(a.mirror.filePath()).value(QStringLiteral("Mine")).toString(),
                     QStringLiteral("@string:m"));
        QVERIFY(!a.defaults.hasStoredValue(QStringLiteral("K")));
        const QStringList copies = damagedCopiesOf(a.mirror.filePath());
        QCOMPARE(copies.size(), index + 1);
        QCOMPARE(readBytes(copies.constLast()), damages[index]);
        const QList<platform::DamagedFile::Kept> reports = platform::DamagedFile::takeReports();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.constFirst().copy, copies.constLast());
    }
    QCOMPARE(readBytes(damagedCopiesOf(a.mirror.filePath()).constFirst()), damages[0]);
}

// The settings file garbled while Kelvora runs (by a crash of another program, a failing disk):
// the next change brings in no junk key, and the mirror receives none.
void CloudKeyValueStoreTest::aGarbledSettingsFileSendsNothingToTheMirror() {
    platform::DamagedFile::takeReports();
    Peer a(m_sandbox->path(), QStringLiteral("a"), m_folder);
    a.mirror.registerMirror();
    a.defaults.setString(QStringLiteral("Theme"), QStringLiteral("night"));
    QVERIFY(a.mirror.synchronize());
    QByteArray garbled = readBytes(a.defaults.filePath());
    garbled.append("\xff\xfe\x01Junk=\"@string:x\"\nPlain=\"\xe9t\xe9\"\n");
    QVERIFY(writeBytes(a.defaults.filePath(), garbled));
    a.defaults.setInteger(QStringLiteral("Size"), 3);
    QVERIFY(a.mirror.synchronize());
    const QJsonObject mirrored = readFile(a.mirror.filePath());
    QCOMPARE(mirrored.keys(), (QStringList{QStringLiteral("Size"), QStringLiteral("Theme")}));
    QCOMPARE(a.defaults.dictionaryRepresentation().keys(), mirrored.keys());
    QCOMPARE(platform::DamagedFile::takeReports().size(), 1);
}

void CloudKeyValueStoreTest::sharedFollowsTheSandboxAndTheCloudFolder() {
    const QByteArray previous = qgetenv("KELVORA_CLOUD_DIR");
    qunsetenv("KELVORA_CLOUD_DIR");
    CloudKeyValueStore &inSandbox = CloudKeyValueStore::shared();
    QVERIFY(inSandbox.filePath().startsWith(m_sandbox->path() + QLatin1Char('/')));
    QCOMPARE(&CloudKeyValueStore::shared(), &inSandbox);

    qputenv("KELVORA_CLOUD_DIR", m_folder.toUtf8());
    CloudKeyValueStore &configured = CloudKeyValueStore::shared();
    if (previous.isEmpty()) {
        qunsetenv("KELVORA_CLOUD_DIR");
    } else {
        qputenv("KELVORA_CLOUD_DIR", previous);
    }
    QCOMPARE(QFileInfo(configured.filePath()).absolutePath(), m_folder);
    configured.registerMirror();
    UserDefaults::standard().setString(QStringLiteral("Through"), QStringLiteral("standard"));
    QVERIFY(configured.synchronize());
    QCOMPARE(readFile(configured.filePath()).value(QStringLiteral("Through")).toString(),
             QStringLiteral("@string:standard"));
}

QTEST_GUILESS_MAIN(CloudKeyValueStoreTest)
#include "tst_cloudkeyvaluestore.moc"
