#include "SyncFixture.h"

#include "platform/Reachability.h"
#include "shell/support/StringAdditions.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

using Tree = QMap<QString, QByteArray>;

// tree with the entry at from, and everything below it, at to instead.
Tree renamed(const Tree &tree, const QString &from, const QString &to) {
    Tree result;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        QString key = it.key();
        if (key == from || key == from + u'/' || key.startsWith(from + u'/')) {
            key = to + key.mid(from.size());
        }
        result.insert(key, it.value());
    }
    return result;
}

// The few characters beyond Latin-1 that the texts below use, in Windows-1252.
const QHash<char16_t, char> Windows1252Extras = {
    {u'€', '\x80'}, {u'–', '\x96'}, {u'“', '\x93'}, {u'”', '\x94'}, {u'’', '\x92'}};

// text in the encoding named, as another program writes it (UTF-16 with its byte-order mark).
QByteArray encoded(const QString &text, const QString &encoding) {
    if (encoding == u"windows-1252") {
        QByteArray bytes;
        for (const QChar character : text) {
            const char16_t unit = character.unicode();
            bytes.append(unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)
                             ? char(unit)
                             : Windows1252Extras.value(unit, '?'));
        }
        return bytes;
    }
    const bool little = encoding == u"UTF-16LE";
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return QByteArray(little ? "\xFF\xFE" : "\xFE\xFF", 2) + QByteArray(encoder.encode(text));
}

const QString Words = QStringLiteral("Café notes, déjà vu\n"
                                     "The price: 12 € – “firm”\n"
                                     "Naïve questions, one by one\n"
                                     "That’s all for now\n");

} // namespace

// What a user does with synced documents besides typing into them: renaming and moving them
// (here or on another computer), keeping documents in the encoding another program wrote, and
// editing while Dropbox cannot be reached.
class SyncChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void renamesAndMovesArriveWhole_data();
    void renamesAndMovesArriveWhole();
    void aCaseRenameTheServerRefusesLosesNothing();
    void documentsKeepTheirEncodingAndEveryWord_data();
    void documentsKeepTheirEncodingAndEveryWord();
    void editsMadeOfflineGoUpAlone_data();
    void editsMadeOfflineGoUpAlone();

private:
    // The machine reports a change of its network: the sync probes the servers again. True once
    // it finds them as reachable says.
    static bool networkChanged(SyncFixture &f, bool reachable);

    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncChangesTest::initTestCase() {
    DropboxEmulator::Options options;
    options.switchableNetwork = true;
    m_emulator = std::make_unique<DropboxEmulator>(options);
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncChangesTest::cleanupTestCase() {
    m_emulator.reset();
}

bool SyncChangesTest::networkChanged(SyncFixture &f, bool reachable) {
    for (platform::Reachability *probe : f.sync->findChildren<platform::Reachability *>()) {
        probe->probeNow();
    }
    return QTest::qWaitFor([&] { return f.sync->isServerReachable() == reachable; }, 10000);
}

// ---- Renames and moves ----

void SyncChangesTest::renamesAndMovesArriveWhole_data() {
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (const bool onServer : {false, true}) {
        const char *side = onServer ? "on the server" : "here";
        const auto row = [&](const char *what, const char *from, const char *to) {
            QTest::addRow("%s %s", what, side)
                << onServer << QString::fromUtf8(from) << QString::fromUtf8(to);
        };
        row("file renamed", "Notes/Plan.txt", "Notes/Plan for May.txt");
        row("file moved", "Notes/Plan.txt", "Archive/Plan.txt");
        row("file renamed in case only", "Notes/Plan.txt", "Notes/PLAN.txt");
        row("folder renamed", "Notes", "Notebook");
        row("folder moved", "Notes", "Archive/Notes");
        row("folder renamed in case only", "Notes", "NOTES");
    }
}

void SyncChangesTest::renamesAndMovesArriveWhole() {
    QFETCH(bool, onServer);
    QFETCH(QString, from);
    QFETCH(QString, to);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/Plan.txt", "Groceries, then the errands.\n"));
    QVERIFY(f.writeServer("Notes/Deep/Letter.txt", "Dear Sam,\nsee you soon.\n"));
    QVERIFY(f.writeServer("Archive/Old.txt", "kept as it is\n"));
    QVERIFY(f.writeLocal("Top.txt", "written here\n"));
    QVERIFY(f.syncUntilQuiet());
    const Tree before = f.localTree();
    QCOMPARE(f.serverTree(), before);

    if (onServer) {
        QVERIFY(f.emulator.move(f.server(from), f.server(to)));
    } else {
        QVERIFY(QDir().rename(f.local(from), f.local(to)));
    }
    QVERIFY(f.syncUntilQuiet());

    // The old name is gone on both sides, the new one holds what the old one held, and there
    // is no conflict copy (nothing else is in either tree).
    const Tree expected = renamed(before, from, to);
    QCOMPARE(f.localTree(), expected);
    QCOMPARE(f.serverTree(), expected);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString path = it.key().endsWith(u'/') ? it.key().chopped(1) : it.key();
        QCOMPARE(f.controller->stateForPath(f.local(path)), PathStateSynced);
    }
    if (from.compare(to, Qt::CaseInsensitive) == 0) {
        // Renamed in letter case alone: the one record keeps the new name.
        QVERIFY(f.record(to) != nullptr);
        QCOMPARE(f.record(to)->lastSyncName(), to.section(u'/', -1));
    } else {
        QVERIFY(f.record(from) == nullptr);
    }
    // And it stays so.
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QCOMPARE(f.transfers(), QStringList());
}

// A rename in letter case that the server refuses: each side keeps its item whole under its own
// name, the document says why, and a later sync, once the server takes it, carries it over.
void SyncChangesTest::aCaseRenameTheServerRefusesLosesNothing() {
    SyncFixture f(*m_emulator);
    const QByteArray text = "Groceries, then the errands.\n";
    QVERIFY(f.writeServer("Notes/Plan.txt", text));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(QDir().rename(f.local("Notes/Plan.txt"), f.local("Notes/PLAN.txt")));
    const QJsonObject refusal{{".tag", "to"}, {"to", QJsonObject{{".tag", "no_write_permission"}}}};
    QVERIFY(f.emulator.addFault(
        {{"route", "files/move_v2"}, {"status", 409}, {"error", refusal}, {"count", 1}}));

    QVERIFY(f.syncAll());
    QCOMPARE(f.localTree(), (Tree{{"Notes/", ""}, {"Notes/PLAN.txt", text}}));
    QCOMPARE(f.serverTree(), (Tree{{"Notes/", ""}, {"Notes/Plan.txt", text}}));
    QCOMPARE(f.controller->stateForPath(f.local("Notes/PLAN.txt")), PathStateError);
    QVERIFY2(f.record("Notes/PLAN.txt")
                 ->pathError()
                 .description()
                 .startsWith(QStringLiteral("You may not change this item in your Dropbox.")),
             qPrintable(f.record("Notes/PLAN.txt")->pathError().description()));

    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.localTree(), (Tree{{"Notes/", ""}, {"Notes/PLAN.txt", text}}));
    QCOMPARE(f.serverTree(), f.localTree());
    QCOMPARE(f.controller->stateForPath(f.local("Notes/PLAN.txt")), PathStateSynced);
}

// ---- Encodings ----

void SyncChangesTest::documentsKeepTheirEncodingAndEveryWord_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("madeHere");
    QTest::addColumn<bool>("localEdit");
    QTest::addColumn<bool>("serverEdit");
    for (const char *encoding : {"windows-1252", "UTF-16LE", "UTF-16BE"}) {
        const auto row = [encoding](const char *what, bool madeHere, bool local, bool server) {
            QTest::addRow("%s, %s", encoding, what)
                << QString::fromLatin1(encoding) << madeHere << local << server;
        };
        row("made here, edited on both sides", true, true, true);
        row("made on the server, edited on both sides", false, true, true);
        row("made here, edited on the server", true, false, true);
        row("made on the server, edited here", false, true, false);
    }
}

void SyncChangesTest::documentsKeepTheirEncodingAndEveryWord() {
    QFETCH(QString, encoding);
    QFETCH(bool, madeHere);
    QFETCH(bool, localEdit);
    QFETCH(bool, serverEdit);
    SyncFixture f(*m_emulator);
    const QString name = QStringLiteral("Notes/Letter.txt");
    QVERIFY(madeHere ? f.writeLocal(name, encoded(Words, encoding))
                     : f.writeServer(name, encoded(Words, encoding)));
    QVERIFY(f.syncUntilQuiet());
    QCOMPARE(f.readLocal(name), encoded(Words, encoding));
    QCOMPARE(f.readServer(name), encoded(Words, encoding));

    // Here the first line changes, on the other computer a line comes at the end: two places.
    const QString postScript = QStringLiteral("P.S. “Ålesund” in the spring – 30 €\n");
    const QString mine = QString(Words).replace(QStringLiteral("déjà vu"),
                                                QStringLiteral("déjà vu, à la française"));
    const QString expected = (localEdit ? mine : Words) + (serverEdit ? postScript : QString());
    if (localEdit) {
        QVERIFY(f.writeLocal(name, encoded(mine, encoding)));
    }
    if (serverEdit) {
        QVERIFY(f.writeServer(name, encoded(Words + postScript, encoding)));
    }
    QVERIFY(f.syncUntilQuiet());

    // Every word of both sides, in the file's own encoding, on both sides, without a copy.
    QCOMPARE(f.readLocal(name), encoded(expected, encoding));
    QCOMPARE(f.readServer(name), encoded(expected, encoding));
    QCOMPARE(f.conflictCopies(QStringLiteral("Notes")), QStringList());
    // What was synced is the base of the next merge.
    const ShadowMetadata *record = f.record(name);
    QVERIFY(record != nullptr);
    QCOMPARE(record->lastSyncText(), expected);
}

// ---- Offline ----

void SyncChangesTest::editsMadeOfflineGoUpAlone_data() {
    QTest::addColumn<bool>("duringASync");
    QTest::newRow("offline before the edit") << false;
    QTest::newRow("offline in the middle of a sync") << true;
}

void SyncChangesTest::editsMadeOfflineGoUpAlone() {
    QFETCH(bool, duringASync);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/Plan.txt", "Groceries, then the errands.\n"));
    QVERIFY(f.writeServer("Notes/Other.txt", "left alone\n"));
    QVERIFY(f.writeServer("Elsewhere/Far.txt", "far away\n"));
    QVERIFY(f.syncUntilQuiet());
    QVERIFY(networkChanged(f, true));

    QStringList expected{QStringLiteral("files/upload /Pennrow/Notes/Plan.txt")};
    if (duringASync) {
        // A new server document is on its way down when the network goes.
        QVERIFY(f.writeServer("Notes/New.txt", "new on the server\n"));
        QVERIFY(
            f.emulator.addFault({{"route", "files/download"}, {"delay_ms", 1500}, {"count", 1}}));
        const int busy = f.emulator.requestsInFlight();
        f.sync->beginFullSync();
        QVERIFY(QTest::qWaitFor([&] { return f.emulator.requestsInFlight() > busy; }, 10000));
        QVERIFY(f.emulator.setReachable(false));
        QVERIFY(networkChanged(f, false));
        QTRY_VERIFY_WITH_TIMEOUT(!f.sync->isSyncInProgress(), 20000);
        // The emulator logs a request once it has answered it: the cut-off download is answered
        // after its delay, and must not be counted among the requests of a later sync.
        QVERIFY(f.emulator.waitUntilQuiet());
        expected.append(QStringLiteral("files/download /Pennrow/Notes/New.txt"));
    } else {
        QVERIFY(f.emulator.setReachable(false));
        QVERIFY(networkChanged(f, false));
    }

    // The document is saved offline; a sync asked for meanwhile says why nothing happens.
    QVERIFY(f.writeLocal("Notes/Plan.txt", "Groceries, then the errands.\nAnd the post.\n"));
    f.presenter.alerts.clear();
    QVERIFY(f.syncAll());
    QCOMPARE(f.presenter.alerts, QStringList{QStringLiteral("Dropbox is unreachable")});
    QCOMPARE(f.readServer("Notes/Plan.txt"), QByteArray("Groceries, then the errands.\n"));

    // Back online: the saved change goes up, the new server document comes down, nothing else.
    QVERIFY(f.emulator.setReachable(true));
    QVERIFY(networkChanged(f, true));
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QStringList transfers = f.transfers();
    transfers.sort();
    expected.sort();
    QCOMPARE(transfers, expected);
    f.emulator.clearRequestLog();
    QVERIFY(f.syncAll());
    QVERIFY2(f.transfers().isEmpty(), qPrintable(f.transfers().join(u", ")));

    QCOMPARE(f.localTree(), f.serverTree());
    QCOMPARE(f.readServer("Notes/Plan.txt"),
             QByteArray("Groceries, then the errands.\nAnd the post.\n"));
    QCOMPARE(f.readLocal("Notes/Other.txt"), QByteArray("left alone\n"));
    QCOMPARE(f.readLocal("Elsewhere/Far.txt"), QByteArray("far away\n"));
    QCOMPARE(f.conflictCopies(QStringLiteral("Notes")), QStringList());
    QCOMPARE(f.controller->stateForPath(f.local("Notes/Plan.txt")), PathStateSynced);
}

QTEST_GUILESS_MAIN(SyncChangesTest)
#include "tst_syncchanges.moc"
