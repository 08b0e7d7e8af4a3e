#include "SyncFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// Seeded random rounds of edits, creations, renames and deletions on both sides, with faults
// injected into the first sync of each round; after every round both trees are equal, every line
// written in the round is still somewhere in the tree (in its file or in a conflict copy), what
// one side deleted or renamed away stays gone and a renamed item keeps its contents (unless the
// other side touched it), and a conflict copy appears only where both sides changed the same
// file. KELVORA_SYNC_ROUNDS sets the number of rounds, KELVORA_SYNC_SEED the seed.
class SyncConvergenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void randomRoundsConverge();

private:
    // The tree is kept to a working set of this size (past it, creations give way to deletions),
    // so that a round costs the same in the first and in the five hundredth round.
    static constexpr int MaximumFiles = 40;
    static constexpr int MaximumFolders = 12;

    struct Round {
        SyncFixture &f;
        QRandomGenerator &random;
        int number;
        int counter = 0;
        QStringList linesWritten;
        // Lower-cased paths (files and folders) written, renamed or deleted on each side in this
        // round; nothing at or below or above them is picked again on the same side.
        QSet<QString> touchedLocal;
        QSet<QString> touchedServer;
        // Paths deleted or renamed away on one side, and the renames (old path, new path).
        struct Gone {
            QString path;
            bool local;
        };
        struct Renamed {
            QString from;
            QString to;
            bool local;
        };
        QList<Gone> gone;
        QList<Renamed> renamed;

        void recordGone(const QString &path, bool local) { gone.append({path, local}); }
        void recordRename(const QString &from, const QString &to, bool local) {
            gone.append({from, local});
            renamed.append({from, to, local});
        }
        // Whether the side other than the one named touched path, at, above or below it.
        bool otherSideTouched(bool local, const QString &path) const {
            return isTouched(local ? touchedServer : touchedLocal, path);
        }

        QString line(const char *side) {
            const QString text =
                QStringLiteral("%1 round %2 line %3").arg(side).arg(number).arg(++counter);
            linesWritten.append(text);
            return text;
        }
        QString freshName(const char *prefix) {
            return QStringLiteral("%1 %2-%3.txt").arg(prefix).arg(number).arg(++counter);
        }
        QString freshFolderName(const char *prefix) {
            return QStringLiteral("%1 %2-%3").arg(prefix).arg(number).arg(++counter);
        }
        template <typename List>
        QString pick(const List &items) {
            return items.isEmpty() ? QString() : items.at(random.bounded(int(items.size())));
        }
        static bool isTouched(const QSet<QString> &touched, const QString &path) {
            const QString lower = path.toLower();
            for (const QString &entry : touched) {
                if (entry == lower || entry.startsWith(lower + u'/') ||
                    lower.startsWith(entry + u'/')) {
                    return true;
                }
            }
            return false;
        }
        static QStringList files(const QMap<QString, QByteArray> &tree,
                                 const QSet<QString> &touched) {
            QStringList names;
            for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
                if (!it.key().endsWith(u'/') && !isTouched(touched, it.key())) {
                    names.append(it.key());
                }
            }
            return names;
        }
        // Folders of the tree, the root ("") first.
        static QStringList folders(const QMap<QString, QByteArray> &tree) {
            QStringList names{QString()};
            for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
                if (it.key().endsWith(u'/')) {
                    names.append(it.key().chopped(1));
                }
            }
            return names;
        }
        // Folders below the root that hold nothing touched on this side.
        static QStringList untouchedFolders(const QMap<QString, QByteArray> &tree,
                                            const QSet<QString> &touched) {
            QStringList names;
            for (const QString &folder : folders(tree)) {
                if (!folder.isEmpty() && !isTouched(touched, folder)) {
                    names.append(folder);
                }
            }
            return names;
        }
        static QString inFolder(const QString &folder, const QString &name) {
            return folder.isEmpty() ? name : folder + u'/' + name;
        }
        static QString folderOf(const QString &path) {
            const qsizetype slash = path.lastIndexOf(u'/');
            return slash < 0 ? QString() : path.left(slash);
        }
        enum Kind { Edit, Rename, Delete, NewFolder, NewFile, DeleteFolder, RenameFolder };
        Kind chooseKind(const QMap<QString, QByteArray> &tree) {
            Kind kind = Kind(random.bounded(7));
            const qsizetype folderCount = folders(tree).size() - 1;
            const qsizetype fileCount = tree.size() - folderCount;
            if (kind == NewFolder && folderCount >= MaximumFolders) {
                kind = DeleteFolder;
            }
            if ((kind == NewFolder || kind == NewFile) && fileCount >= MaximumFiles) {
                kind = Delete;
            }
            return kind;
        }

        bool localAction() {
            const QMap<QString, QByteArray> tree = f.localTree();
            const Kind kind = chooseKind(tree);
            const QString file = pick(files(tree, touchedLocal));
            const QString folder = pick(untouchedFolders(tree, touchedLocal));
            if (kind == Edit && !file.isEmpty()) {
                touchedLocal.insert(file.toLower());
                return f.writeLocal(file, tree.value(file) + line("local").toUtf8() + '\n');
            }
            if (kind == Rename && !file.isEmpty()) {
                const QString to = inFolder(folderOf(file), freshName("moved"));
                touchedLocal.insert(file.toLower());
                touchedLocal.insert(to.toLower());
                recordRename(file, to, true);
                return QFile::rename(f.local(file), f.local(to));
            }
            if (kind == Delete && !file.isEmpty()) {
                touchedLocal.insert(file.toLower());
                recordGone(file, true);
                return QFile::remove(f.local(file));
            }
            if (kind == DeleteFolder && !folder.isEmpty()) {
                touchedLocal.insert(folder.toLower());
                recordGone(folder, true);
                return QDir(f.local(folder)).removeRecursively();
            }
            if (kind == RenameFolder && !folder.isEmpty()) {
                const QString to = inFolder(folderOf(folder), freshFolderName("moved folder"));
                touchedLocal.insert(folder.toLower());
                touchedLocal.insert(to.toLower());
                recordRename(folder, to, true);
                return QDir().rename(f.local(folder), f.local(to));
            }
            if (kind == NewFolder) {
                const QString made = inFolder(pick(folders(tree)), freshFolderName("folder"));
                const QString name = inFolder(made, freshName("local"));
                touchedLocal.insert(name.toLower());
                return f.writeLocal(name, line("local").toUtf8() + '\n');
            }
            const QString name = inFolder(pick(folders(tree)), freshName("local"));
            touchedLocal.insert(name.toLower());
            return f.writeLocal(name, line("local").toUtf8() + '\n');
        }

        bool serverAction() {
            const QMap<QString, QByteArray> tree = f.serverTree();
            const Kind kind = chooseKind(tree);
            const QString file = pick(files(tree, touchedServer));
            const QString folder = pick(untouchedFolders(tree, touchedServer));
            if (kind == Edit && !file.isEmpty()) {
                touchedServer.insert(file.toLower());
                return f.writeServer(file, tree.value(file) + line("server").toUtf8() + '\n');
            }
            if (kind == Rename && !file.isEmpty()) {
                const QString to = inFolder(folderOf(file), freshName("renamed"));
                touchedServer.insert(file.toLower());
                touchedServer.insert(to.toLower());
                recordRename(file, to, false);
                return f.emulator.move(f.server(file), f.server(to));
            }
            if (kind == Delete && !file.isEmpty()) {
                touchedServer.insert(file.toLower());
                recordGone(file, false);
                return f.emulator.remove(f.server(file));
            }
            if (kind == DeleteFolder && !folder.isEmpty()) {
                touchedServer.insert(folder.toLower());
                recordGone(folder, false);
                return f.emulator.remove(f.server(folder));
            }
            if (kind == RenameFolder && !folder.isEmpty()) {
                const QString to = inFolder(folderOf(folder), freshFolderName("renamed folder"));
                touchedServer.insert(folder.toLower());
                touchedServer.insert(to.toLower());
                recordRename(folder, to, false);
                return f.emulator.move(f.server(folder), f.server(to));
            }
            if (kind == NewFolder) {
                const QString made = inFolder(pick(folders(tree)), freshFolderName("shared"));
                const QString name = inFolder(made, freshName("server"));
                touchedServer.insert(name.toLower());
                return f.writeServer(name, line("server").toUtf8() + '\n');
            }
            const QString name = inFolder(pick(folders(tree)), freshName("server"));
            touchedServer.insert(name.toLower());
            return f.writeServer(name, line("server").toUtf8() + '\n');
        }
    };

    QJsonArray faultsFor(QRandomGenerator &random) const;
    // What the round's deletes, renames and conflict copies left in the settled tree, checked
    // against the tree the round began with; the first fault found, or an empty string.
    static QString misplaced(const Round &round, const QMap<QString, QByteArray> &before,
                             const QMap<QString, QByteArray> &after);

    std::unique_ptr<DropboxEmulator> m_emulator;
};

void SyncConvergenceTest::initTestCase() {
    m_emulator = std::make_unique<DropboxEmulator>();
    QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
}

QJsonArray SyncConvergenceTest::faultsFor(QRandomGenerator &random) const {
    const int seed = int(random.bounded(1 << 30));
    return {
        QJsonObject{
            {"route", "*"}, {"status", 500}, {"probability", 0.04}, {"count", -1}, {"seed", seed}},
        QJsonObject{{"route", "*"},
                    {"status", 429},
                    {"probability", 0.03},
                    {"count", -1},
                    {"retry_after", 1},
                    {"seed", seed + 1}},
        QJsonObject{{"route", "*"},
                    {"drop", true},
                    {"probability", 0.03},
                    {"count", -1},
                    {"seed", seed + 2}},
        QJsonObject{{"route", "files/download"},
                    {"truncate", true},
                    {"probability", 0.1},
                    {"count", -1},
                    {"seed", seed + 3}},
    };
}

namespace {

// The path a conflict copy was made of: "Folder/name (device's conflicted copy 2026-01-02) 2.txt"
// is a copy of "Folder/name.txt". Empty for a path that is no conflict copy.
QString originOfConflictCopy(const QString &path) {
    static const QRegularExpression copy(QStringLiteral(
        R"(^(.*) \([^/]*'s conflicted copy \d{4}-\d{2}-\d{2}\)(?: \d+)?(\.[^./]*)?$)"));
    const QRegularExpressionMatch match = copy.match(path);
    return match.hasMatch() ? match.captured(1) + match.captured(2) : QString();
}

// Entries of tree at or below path (a folder's entries end with "/").
QStringList entriesAtOrBelow(const QMap<QString, QByteArray> &tree, const QString &path) {
    QStringList entries;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (it.key() == path || it.key().startsWith(path + u'/')) {
            entries.append(it.key());
        }
    }
    return entries;
}

} // namespace

QString SyncConvergenceTest::misplaced(const Round &round, const QMap<QString, QByteArray> &before,
                                       const QMap<QString, QByteArray> &after) {
    const auto side = [](bool local) { return QString::fromLatin1(local ? "local" : "server"); };
    for (const Round::Gone &item : round.gone) {
        if (round.otherSideTouched(item.local, item.path)) {
            continue;
        }
        const QStringList back = entriesAtOrBelow(after, item.path);
        if (!back.isEmpty()) {
            return QStringLiteral("\"%1\", gone on the %2 side, came back: %3")
                .arg(item.path, side(item.local), back.join(u", "));
        }
    }
    for (const Round::Renamed &item : round.renamed) {
        if (round.otherSideTouched(item.local, item.from) ||
            round.otherSideTouched(item.local, item.to)) {
            continue;
        }
        for (const QString &entry : entriesAtOrBelow(before, item.from)) {
            const QString moved = item.to + entry.mid(item.from.size());
            if (!after.contains(moved) || after.value(moved) != before.value(entry)) {
                return QStringLiteral("\"%1\", renamed on the %2 side, is not whole as \"%3\"")
                    .arg(entry, side(item.local), moved);
            }
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QString path = it.key().endsWith(u'/') ? it.key().chopped(1) : it.key();
        const QString origin = originOfConflictCopy(path);
        if (origin.isEmpty() || before.contains(it.key())) {
            continue;
        }
        if (!Round::isTouched(round.touchedLocal, origin) ||
            !Round::isTouched(round.touchedServer, origin)) {
            return QStringLiteral("a conflict copy \"%1\" of \"%2\", which only one side changed")
                .arg(path, origin);
        }
    }
    return {};
}

void SyncConvergenceTest::randomRoundsConverge() {
    const int rounds = qEnvironmentVariableIsSet("KELVORA_SYNC_ROUNDS")
                           ? qEnvironmentVariableIntValue("KELVORA_SYNC_ROUNDS")
                           : 4;
    const quint32 seed = qEnvironmentVariableIsSet("KELVORA_SYNC_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KELVORA_SYNC_SEED"))
                             : 20261214u;
    QRandomGenerator random(seed);
    SyncFixture f(*m_emulator);
    QVERIFY(f.writeServer("Notes/first.txt", "first\n"));
    QVERIFY(f.writeLocal("Drafts/second.txt", "second\n"));
    QVERIFY(f.syncUntilQuiet());

    for (int number = 1; number <= rounds; ++number) {
        QElapsedTimer clock;
        clock.start();
        const QMap<QString, QByteArray> before = f.localTree();
        Round round{f, random, number, 0, {}, {}, {}, {}, {}};
        const int localActions = 1 + random.bounded(4);
        const int serverActions = 1 + random.bounded(4);
        for (int i = 0; i < localActions; ++i) {
            QVERIFY2(round.localAction(), qPrintable(QStringLiteral("round %1").arg(number)));
        }
        for (int i = 0; i < serverActions; ++i) {
            QVERIFY2(round.serverAction(), qPrintable(QStringLiteral("round %1").arg(number)));
        }
        const qint64 actionsMs = clock.restart();
        for (const QJsonValue &fault : faultsFor(random)) {
            QVERIFY(f.emulator.addFault(fault.toObject()));
        }
        QVERIFY(f.syncAll(120000));
        QVERIFY(f.emulator.clearFaults());
        const qint64 faultedMs = clock.restart();
        int quietSyncs = 0;
        QVERIFY2(f.syncUntilQuiet(8, &quietSyncs),
                 qPrintable(QStringLiteral("round %1 (seed %2) does not settle: %3")
                                .arg(number)
                                .arg(seed)
                                .arg(f.transfers().join(", "))));
        const qint64 quietMs = clock.restart();

        const QMap<QString, QByteArray> local = f.localTree();
        QCOMPARE(local, f.serverTree());
        QSet<QString> linesInTree;
        for (const QByteArray &contents : local) {
            for (const QString &line : QString::fromUtf8(contents).split(u'\n')) {
                linesInTree.insert(line);
            }
        }
        for (const QString &line : std::as_const(round.linesWritten)) {
            QVERIFY2(linesInTree.contains(line),
                     qPrintable(QStringLiteral("lost \"%1\" (seed %2)").arg(line).arg(seed)));
        }
        const QString fault = misplaced(round, before, local);
        QVERIFY2(
            fault.isEmpty(),
            qPrintable(QStringLiteral("round %1 (seed %2): %3").arg(number).arg(seed).arg(fault)));
        qInfo("round %d of %d settled: %d local and %d server actions %lld ms, sync with faults "
              "%lld ms, %d quiet syncs %lld ms, checks %lld ms; %lld entries",
              number, rounds, localActions, serverActions, actionsMs, faultedMs, quietSyncs,
              quietMs, clock.elapsed(), qint64(local.size()));
    }
}

QTEST_GUILESS_MAIN(SyncConvergenceTest)
#include "tst_syncconvergence.moc"
