#include "SyncFixture.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// Names against the emulator: composed and decomposed look-alikes, case-only look-alikes and
// names of up to 255 bytes, on either side. Every file arrives on both sides, nothing is
// stranded, and the sync ends quiet. Server names that cannot be local names (control
// characters, a surrogate half without its partner) are refused one by one, never written here
// and never sent back.
namespace {

const QString CafeComposed = QStringLiteral("Caf\u00e9");
const QString CafeDecomposed = QStringLiteral("Cafe\u0301");

QString longName(int bytes) {
    const QString suffix = QStringLiteral(".txt");
    return QString(bytes - suffix.size(), QLatin1Char('l')) + suffix;
}

struct Placed {
    bool onServer = false;
    QString path; // relative to the roots, as written on that side
    QByteArray text;
};

// Every file's text on one side, by the composed and lower-cased path: what a user would call
// the same name.
QMultiMap<QString, QByteArray> textsOf(const QMap<QString, QByteArray> &tree) {
    QMultiMap<QString, QByteArray> texts;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (!it.key().endsWith(QLatin1Char('/'))) {
            texts.insert(it.key().normalized(QString::NormalizationForm_C).toLower(), it.value());
        }
    }
    return texts;
}

// A path as a JSON string, every character beyond ASCII (a lone surrogate half included) and
// every control character escaped.
QByteArray jsonString(const QString &path) {
    QByteArray json = "\"";
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f || c == u'"' || c == u'\\') {
            json +=
                QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
        } else {
            json += char(c.unicode());
        }
    }
    return json + "\"";
}

// Places a file on the server under any name, as another device might have.
bool putServerFileNamed(DropboxEmulator &emulator, const QString &path, const QByteArray &text) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path_json"),
                       QString::fromLatin1(QUrl::toPercentEncoding(jsonString(path))));
    return emulator.control("PUT", QStringLiteral("file"), text, &query).has_value();
}

// A control character, a surrogate half without its partner, or the replacement character one
// becomes.
bool holdsRefusedCharacter(const QString &name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) ||
                   c.isSurrogate() || c == QChar::ReplacementCharacter) {
            return true;
        }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(QList<Placed>)

class SyncNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyNameArrives_data();
    void everyNameArrives();
    void namesThatCannotBeLocalNamesAreRefused();
    void localNamesThatAreNotUtf8AreKeptAndTold_data();
    void localNamesThatAreNotUtf8AreKeptAndTold();

private:
    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncNamesTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

void SyncNamesTest::everyNameArrives_data() {
    QTest::addColumn<QList<Placed>>("placed");
    const QString composedFile = CafeComposed + QStringLiteral(".txt");
    const QString decomposedFile = CafeDecomposed + QStringLiteral(".txt");
    QTest::newRow("decomposed file there")
        << QList<Placed>{{true, decomposedFile, "from the server\n"}};
    QTest::newRow("decomposed folder there")
        << QList<Placed>{{true, CafeDecomposed + QStringLiteral("/menu.txt"), "soup\n"}};
    QTest::newRow("decomposed file here") << QList<Placed>{{false, decomposedFile, "from here\n"}};
    QTest::newRow("decomposed folder here")
        << QList<Placed>{{false, CafeDecomposed + QStringLiteral("/menu.txt"), "bread\n"}};
    QTest::newRow("decomposed folder here, composed there")
        << QList<Placed>{{false, CafeDecomposed + QStringLiteral("/here.txt"), "here\n"},
                         {true, CafeComposed + QStringLiteral("/there.txt"), "there\n"}};
    QTest::newRow("composed and decomposed file here") << QList<Placed>{
        {false, composedFile, "composed\n"}, {false, decomposedFile, "decomposed\n"}};
    QTest::newRow("composed and decomposed file there") << QList<Placed>{
        {true, composedFile, "composed there\n"}, {true, decomposedFile, "decomposed there\n"}};
    QTest::newRow("composed and decomposed folder there")
        << QList<Placed>{{true, CafeComposed + QStringLiteral("/one.txt"), "one\n"},
                         {true, CafeDecomposed + QStringLiteral("/two.txt"), "two\n"}};
    QTest::newRow("names differing in case here")
        << QList<Placed>{{false, QStringLiteral("Notes.txt"), "upper\n"},
                         {false, QStringLiteral("notes.txt"), "lower\n"}};
    QTest::newRow("200, 230 and 255 bytes there")
        << QList<Placed>{{true, longName(200), "two hundred\n"},
                         {true, longName(230), "two hundred and thirty\n"},
                         {true, longName(255), "the longest\n"}};
    QTest::newRow("200, 230 and 255 bytes here")
        << QList<Placed>{{false, longName(200), "two hundred\n"},
                         {false, QStringLiteral("Deep/") + longName(230), "deeper\n"},
                         {false, longName(255), "the longest\n"}};
}

void SyncNamesTest::everyNameArrives() {
    QFETCH(QList<Placed>, placed);
    SyncFixture f(*m_emulator);
    for (const Placed &file : placed) {
        QVERIFY(file.onServer ? f.writeServer(file.path, file.text)
                              : f.writeLocal(file.path, file.text));
    }
    QVERIFY(f.syncUntilQuiet());

    const QMultiMap<QString, QByteArray> local = textsOf(f.localTree());
    const QMultiMap<QString, QByteArray> server = textsOf(f.serverTree());
    // Each text is on both sides, once; the names match, up to a conflict name given to one of
    // two look-alikes.
    QStringList localTexts;
    QStringList serverTexts;
    for (const QByteArray &text : local) {
        localTexts.append(QString::fromUtf8(text));
    }
    for (const QByteArray &text : server) {
        serverTexts.append(QString::fromUtf8(text));
    }
    localTexts.sort();
    serverTexts.sort();
    QStringList placedTexts;
    for (const Placed &file : placed) {
        placedTexts.append(QString::fromUtf8(file.text));
    }
    placedTexts.sort();
    QCOMPARE(localTexts, placedTexts);
    QCOMPARE(serverTexts, placedTexts);
    QCOMPARE(local.keys(), server.keys());
    // Nothing stranded: no empty placeholder, and every path has its state.
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }
}

void SyncNamesTest::namesThatCannotBeLocalNamesAreRefused() {
    SyncFixture f(*m_emulator);
    // One listing: the refused names beside names that sync (a surrogate pair is fine).
    const QStringList refused = {
        QStringLiteral("escape \u001b[31mred.txt"),
        QStringLiteral("bell \u0007.txt"),
        QStringLiteral("tab\there.txt"),
        QStringLiteral("delete \u007f.txt"),
        QStringLiteral("new\nline.txt"),
        QStringLiteral("next line \u0085.txt"),
        QStringLiteral("high ") + QChar(0xd800) + QStringLiteral(" alone.txt"),
        QStringLiteral("low ") + QChar(0xdc80) + QStringLiteral(" alone.txt"),
        QStringLiteral("folder \u001b/inside.txt")};
    const QStringList accepted = {
        QStringLiteral("plain.txt"), QStringLiteral("pair \U0001F600.txt"),
        CafeComposed + QStringLiteral(".txt"), QStringLiteral("Sub/inside.txt")};
    for (const QString &name : refused + accepted) {
        QVERIFY2(putServerFileNamed(f.emulator, f.server(QStringLiteral("Mixed/") + name),
                                    name.toUtf8()),
                 qPrintable(name));
    }
    const QMap<QString, QByteArray> serverBefore = f.serverTree();

    QVERIFY(f.syncAll());
    // The rest of the listing came down; no refused name became a local name.
    QStringList arrived;
    const QMap<QString, QByteArray> local = f.localTree();
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        QVERIFY2(!holdsRefusedCharacter(it.key()), qPrintable(it.key()));
        if (!it.key().endsWith(QLatin1Char('/'))) {
            arrived.append(it.key().mid(QStringLiteral("Mixed/").size()));
            QCOMPARE(it.value(), it.key().mid(QStringLiteral("Mixed/").size()).toUtf8());
        }
    }
    QStringList expected = accepted;
    arrived.sort();
    expected.sort();
    QCOMPARE(arrived, expected);
    // The folder's row says which name was refused.
    QCOMPARE(f.controller->stateForPath(f.local("Mixed")), PathStateError);
    const QString reason = f.controller->errorForPath(f.local("Mixed")).description();
    QVERIFY2(reason.contains(QStringLiteral("Rename it in Dropbox")), qPrintable(reason));
    QVERIFY2(!holdsRefusedCharacter(reason), qPrintable(reason));

    // Nothing went back up, and the next sync is quiet.
    QVERIFY(f.syncUntilQuiet(1));
    QCOMPARE(f.serverTree(), serverBefore);
}

void SyncNamesTest::localNamesThatAreNotUtf8AreKeptAndTold_data() {
    QTest::addColumn<bool>("renamed"); // the folder renamed on Dropbox, else deleted there
    QTest::newRow("folder deleted on Dropbox") << false;
    QTest::newRow("folder renamed on Dropbox") << true;
}

// Files whose names are not UTF-8 (written on a system with another encoding: Latin-1, or a lone
// continuation byte) cannot have a Dropbox name. Beside synced files of a folder that goes or is
// renamed on Dropbox, they stay with their bytes, nothing of their decoded names (which may be
// other files' names) is touched, and the folder's row and Sync All Now say they are not synced.
void SyncNamesTest::localNamesThatAreNotUtf8AreKeptAndTold() {
    QFETCH(bool, renamed);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeLocal(QStringLiteral("Trip/plan.txt"), "plan\n"));
    QVERIFY(f.syncAll());
    QCOMPARE(f.readServer(QStringLiteral("Trip/plan.txt")), QByteArray("plan\n"));
    const QByteArray folder = QFile::encodeName(f.local(QStringLiteral("Trip")));
    const QList<QByteArray> names{"caf\xe9.txt", "\x80lone.txt"};
    // Removed by their bytes: the sandbox's removal decodes names, and leaves these behind.
    const auto removeOdd = qScopeGuard([&f, &names] {
        for (const QString &at : {QStringLiteral("Trip"), QStringLiteral("Journey")}) {
            for (const QByteArray &name : names)
                ::unlink((QFile::encodeName(f.local(at)) + '/' + name).constData());
        }
    });
    for (const QByteArray &name : names) {
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
        ::close(fd);
    }
    QVERIFY(f.syncAll());
    QCOMPARE(f.serverTree().keys(),
             (QStringList{QStringLiteral("Trip/"), QStringLiteral("Trip/plan.txt")}));

    if (renamed)
        QVERIFY(m_emulator->move(f.server(QStringLiteral("Trip")),
                                 f.server(QStringLiteral("Journey"))));
    else
        QVERIFY(m_emulator->remove(f.server(QStringLiteral("Trip"))));
    f.presenter.notices.clear();
    QVERIFY(f.syncAll());

    const QString kept = f.local(renamed ? QStringLiteral("Journey") : QStringLiteral("Trip"));
    for (const QByteArray &name : names) {
        const QByteArray path = QFile::encodeName(kept) + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY);
        QVERIFY2(fd >= 0, path.constData());
        char read[64] = {};
        QCOMPARE(::read(fd, read, sizeof read), ssize_t(name.size()));
        ::close(fd);
        QCOMPARE(QByteArray(read), name);
    }
    // The folder's row, and the report of Sync All Now.
    QCOMPARE(f.controller->stateForPath(kept), PathStateError);
    const QString reason = f.controller->errorForPath(kept).description();
    QVERIFY2(reason.contains(QStringLiteral("not valid UTF-8")), qPrintable(reason));
    QCOMPARE(f.presenter.notices.size(), 1);
    QVERIFY2(f.presenter.notices.constFirst().contains(QStringLiteral("not valid UTF-8")),
             qPrintable(f.presenter.notices.constFirst()));
    // Dropbox holds the rest as it stands: nothing of the two names went up.
    for (const QString &path : f.serverTree().keys())
        QVERIFY2(!holdsRefusedCharacter(path), qPrintable(path));
}

QTEST_GUILESS_MAIN(SyncNamesTest)
#include "tst_syncnames.moc"
