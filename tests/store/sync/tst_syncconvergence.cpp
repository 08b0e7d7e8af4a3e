#include "SyncFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// Seeded random rounds of edits, creations, renames and deletions on both sides, with faults
// injected into the first sync of each round. Every round also makes collisions, each side acting
// on one item the other side acts on too: deleted here and changed there, changed on both sides,
// renamed against an edit, a folder deleted or renamed against an edit inside it, in turn, so that
// every kind comes within three rounds. After every round both trees are equal, every line written
// in the round is still somewhere in the tree (in its file or in a conflict copy), and so is every
// line the tree held before, unless one side deleted its file and the other side did not change its
// text; what one side deleted or renamed away stays gone and a renamed item keeps its contents
// (unless the other side touched it), and a conflict copy appears only where both sides changed the
// same file. KELVORA_SYNC_ROUNDS sets the number of rounds, KELVORA_SYNC_SEED the seed.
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
    // Collisions of the two sides in each round, taking the kinds in turn.
    static constexpr int CollisionsPerRound = 3;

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
        // Lower-cased paths of the files whose text each side changed in this round.
        QSet<QString> editedLocal;
        QSet<QString> editedServer;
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
        // The items whose folder holds something else. A pass that finds the server's folder
        // empty deletes nothing here (a listing that comes back empty by mistake must not empty
        // the folder here), so the server side never deletes the last item of a folder.
        static QStringList notLastInFolder(const QMap<QString, QByteArray> &tree,
                                           const QStringList &items) {
            QStringList chosen;
            for (const QString &item : items) {
                const QString folder = folderOf(item);
                const auto inFolder =
                    std::count_if(tree.keyBegin(), tree.keyEnd(), [&](const QString &key) {
                        const QString path = key.endsWith(u'/') ? key.chopped(1) : key;
                        return folderOf(path) == folder;
                    });
                if (inFolder > 1) {
                    chosen.append(item);
                }
            }
            return chosen;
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
                editedLocal.insert(file.toLower());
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

        enum Collision {
            DeletedHereChangedThere,
            ChangedHereDeletedThere,
            ChangedOnBothSides,
            RenamedHereChangedThere,
            RenamedThereChangedHere,
            FolderDeletedHereFileChangedThere,
            FolderDeletedThereFileChangedHere,
            FolderRenamedHereFileChangedThere,
            FolderRenamedThereFileChangedHere,
            CollisionKinds
        };

        // Both sides act on one file, or on a folder and a file in it, that neither side has
        // touched in this round: whether the actions succeeded, nothing when the tree holds no
        // such item.
        std::optional<bool> collide(Collision kind) {
            const QMap<QString, QByteArray> tree = f.localTree();
            QSet<QString> touched = touchedLocal;
            touched.unite(touchedServer);
            const bool aboutFolder = kind >= FolderDeletedHereFileChangedThere;
            QString folder;
            QString file;
            if (aboutFolder) {
                QStringList candidates;
                for (const QString &candidate : untouchedFolders(tree, touched)) {
                    if (!filesIn(tree, candidate, touched).isEmpty()) {
                        candidates.append(candidate);
                    }
                }
                folder = pick(candidates);
                file = pick(filesIn(tree, folder, touched));
            } else {
                file = pick(files(tree, touched));
            }
            if (file.isEmpty()) {
                return std::nullopt;
            }
            const QByteArray contents = tree.value(file);
            const auto editHere = [&] {
                touchedLocal.insert(file.toLower());
                editedLocal.insert(file.toLower());
                return f.writeLocal(file, contents + line("local").toUtf8() + '\n');
            };
            const auto editThere = [&] {
                touchedServer.insert(file.toLower());
                editedServer.insert(file.toLower());
                return f.writeServer(file, contents + line("server").toUtf8() + '\n');
            };
            const auto renameHere = [&](const QString &from, const QString &to) {
                touchedLocal.insert(from.toLower());
                touchedLocal.insert(to.toLower());
                recordRename(from, to, true);
                return QDir().rename(f.local(from), f.local(to));
            };
            const auto renameThere = [&](const QString &from, const QString &to) {
                touchedServer.insert(from.toLower());
                touchedServer.insert(to.toLower());
                recordRename(from, to, false);
                return f.emulator.move(f.server(from), f.server(to));
            };
            switch (kind) {
            case DeletedHereChangedThere:
                touchedLocal.insert(file.toLower());
                recordGone(file, true);
                return QFile::remove(f.local(file)) && editThere();
            case ChangedHereDeletedThere:
                touchedServer.insert(file.toLower());
                recordGone(file, false);
                return editHere() && f.emulator.remove(f.server(file));
            case ChangedOnBothSides:
                return editHere() && editThere();
            case RenamedHereChangedThere:
                return renameHere(file, inFolder(folderOf(file), freshName("moved"))) &&
                       editThere();
            case RenamedThereChangedHere:
                return renameThere(file, inFolder(folderOf(file), freshName("renamed"))) &&
                       editHere();
            case FolderDeletedHereFileChangedThere:
                touchedLocal.insert(folder.toLower());
                recordGone(folder, true);
                return QDir(f.local(folder)).removeRecursively() && editThere();
            case FolderDeletedThereFileChangedHere:
                touchedServer.insert(folder.toLower());
                recordGone(folder, false);
                return editHere() && f.emulator.remove(f.server(folder));
            case FolderRenamedHereFileChangedThere:
                return renameHere(folder,
                                  inFolder(folderOf(folder), freshFolderName("moved folder"))) &&
                       editThere();
            case FolderRenamedThereFileChangedHere:
                return editHere() &&
                       renameThere(folder,
                                   inFolder(folderOf(folder), freshFolderName("renamed folder")));
            case CollisionKinds:
                break;
            }
            return false;
        }

        // Files directly in folder that nothing touched names.
        static QStringList filesIn(const QMap<QString, QByteArray> &tree, const QString &folder,
                                   const QSet<QString> &touched) {
            QStringList names;
            for (const QString &file : files(tree, touched)) {
                if (folderOf(file) == folder) {
                    names.append(file);
                }
            }
            return names;
        }

        bool serverAction() {
            const QMap<QString, QByteArray> tree = f.serverTree();
            const Kind kind = chooseKind(tree);
            const QString file = pick(files(tree, touchedServer));
            const QString folder = pick(untouchedFolders(tree, touchedServer));
            if (kind == Edit && !file.isEmpty()) {
                touchedServer.insert(file.toLower());
                editedServer.insert(file.toLower());
                return f.writeServer(file, tree.value(file) + line("server").toUtf8() + '\n');
            }
            if (kind == Rename && !file.isEmpty()) {
                const QString to = inFolder(folderOf(file), freshName("renamed"));
                touchedServer.insert(file.toLower());
                touchedServer.insert(to.toLower());
                recordRename(file, to, false);
                return f.emulator.move(f.server(file), f.server(to));
            }
            const QString fileToDelete = pick(notLastInFolder(tree, files(tree, touchedServer)));
            if (kind == Delete && !fileToDelete.isEmpty()) {
                touchedServer.insert(fileToDelete.toLower());
                recordGone(fileToDelete, false);
                return f.emulator.remove(f.server(fileToDelete));
            }
            const QString folderToDelete =
                pick(notLastInFolder(tree, untouchedFolders(tree, touchedServer)));
            if (kind == DeleteFolder && !folderToDelete.isEmpty()) {
                touchedServer.insert(folderToDelete.toLower());
                recordGone(folderToDelete, false);
                return f.emulator.remove(f.server(folderToDelete));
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
    // A line the tree held before the round that the settled tree lost, with its file; empty when
    // none is lost. Only the lines of a file that one side deleted, the other side not changing
    // its text, may go.
    static QString lostLine(const Round &round, const QMap<QString, QByteArray> &before,
                            const QMap<QString, QByteArray> &after);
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

// The first entry in which the two trees differ, as text; empty when they are equal.
QString difference(const QMap<QString, QByteArray> &local,
                   const QMap<QString, QByteArray> &server) {
    QSet<QString> paths(local.keyBegin(), local.keyEnd());
    paths.unite(QSet<QString>(server.keyBegin(), server.keyEnd()));
    QStringList sorted(paths.cbegin(), paths.cend());
    sorted.sort();
    const auto shown = [](const QMap<QString, QByteArray> &tree, const QString &path) {
        return tree.contains(path) ? QString::fromUtf8(tree.value(path)).replace(u'\n', u'|')
                                   : QStringLiteral("(missing)");
    };
    for (const QString &path : std::as_const(sorted)) {
        if (local.contains(path) != server.contains(path) ||
            local.value(path) != server.value(path)) {
            return QStringLiteral("\"%1\" differs: here %2, on the server %3")
                .arg(path, shown(local, path), shown(server, path));
        }
    }
    return {};
}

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
    // Where an entry of the settled tree stood before the round's renames.
    const auto earlierPath = [&round](const QString &path) {
        for (const Round::Renamed &item : round.renamed) {
            if (path == item.to || path.startsWith(item.to + u'/')) {
                return item.from + path.mid(item.to.size());
            }
        }
        return path;
    };
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QString path = it.key().endsWith(u'/') ? it.key().chopped(1) : it.key();
        const QString origin = originOfConflictCopy(path);
        if (origin.isEmpty() || before.contains(it.key()) ||
            before.contains(earlierPath(it.key()))) {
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

QString SyncConvergenceTest::lostLine(const Round &round, const QMap<QString, QByteArray> &before,
                                      const QMap<QString, QByteArray> &after) {
    QSet<QString> linesAfter;
    for (const QByteArray &contents : after) {
        for (const QString &line : QString::fromUtf8(contents).split(u'\n')) {
            linesAfter.insert(line);
        }
    }
    // Whether one side deleted the path, or a folder above it (not renamed it away).
    const auto deletedOn = [&round](bool local, const QString &path) {
        return std::any_of(round.gone.cbegin(), round.gone.cend(), [&](const Round::Gone &gone) {
            const bool renamed = std::any_of(
                round.renamed.cbegin(), round.renamed.cend(), [&](const Round::Renamed &rename) {
                    return rename.from == gone.path && rename.local == gone.local;
                });
            return gone.local == local && !renamed &&
                   (path == gone.path || path.startsWith(gone.path + u'/'));
        });
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Deleted on one side, its text unchanged on the other (which may have moved it).
        const auto mayGo = [&](bool local) {
            return deletedOn(local, it.key()) &&
                   !(local ? round.editedServer : round.editedLocal).contains(it.key().toLower());
        };
        if (mayGo(true) || mayGo(false)) {
            continue;
        }
        for (const QString &line : QString::fromUtf8(it.value()).split(u'\n')) {
            if (!line.isEmpty() && !linesAfter.contains(line)) {
                return QStringLiteral("\"%1\" of \"%2\"").arg(line, it.key());
            }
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
    // Folders of two files each, for the collisions of folders with the files in them.
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 2; ++j) {
            QVERIFY(f.writeLocal(QStringLiteral("Folder %1/file %2.txt").arg(i).arg(j),
                                 QStringLiteral("folder %1 file %2\n").arg(i).arg(j).toUtf8()));
        }
    }
    QVERIFY(f.syncUntilQuiet());

    QSet<int> collisionsMade;
    for (int number = 1; number <= rounds; ++number) {
        QElapsedTimer clock;
        clock.start();
        const QMap<QString, QByteArray> before = f.localTree();
        Round round{f, random, number, 0, {}, {}, {}, {}, {}, {}, {}};
        for (int i = 0; i < CollisionsPerRound; ++i) {
            const auto kind =
                Round::Collision(((number - 1) * CollisionsPerRound + i) % Round::CollisionKinds);
            const std::optional<bool> made = round.collide(kind);
            QVERIFY2(made.value_or(true),
                     qPrintable(QStringLiteral("round %1, collision %2").arg(number).arg(kind)));
            if (made) {
                collisionsMade.insert(kind);
            }
        }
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
        const QString unequal = difference(local, f.serverTree());
        QVERIFY2(unequal.isEmpty(),
                 qPrintable(
                     QStringLiteral("round %1 (seed %2): %3").arg(number).arg(seed).arg(unequal)));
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
        const QString lost = lostLine(round, before, local);
        QVERIFY2(lost.isEmpty(),
                 qPrintable(
                     QStringLiteral("round %1 (seed %2) lost %3").arg(number).arg(seed).arg(lost)));
        const QString fault = misplaced(round, before, local);
        QVERIFY2(
            fault.isEmpty(),
            qPrintable(QStringLiteral("round %1 (seed %2): %3").arg(number).arg(seed).arg(fault)));
        qInfo("round %d of %d settled: %d local and %d server actions %lld ms, sync with faults "
              "%lld ms, %d quiet syncs %lld ms, checks %lld ms; %lld entries",
              number, rounds, localActions, serverActions, actionsMs, faultedMs, quietSyncs,
              quietMs, clock.elapsed(), qint64(local.size()));
    }
    if (rounds * CollisionsPerRound >= Round::CollisionKinds) {
        QCOMPARE(collisionsMade.size(), int(Round::CollisionKinds));
    }
}

QTEST_GUILESS_MAIN(SyncConvergenceTest)
#include "tst_syncconvergence.moc"
