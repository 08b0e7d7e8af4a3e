#include "platform/Trash.h"

#include "TestSandbox.h"
#include "WithoutAccessOverride.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using platform::Trash;

namespace {

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
}

// Every entry of folder, hidden ones too.
QStringList entriesOf(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The value of the line key= of the .trashinfo of the item at trashed, as it stands there.
QByteArray trashInfoLine(const QString &trashed, const QByteArray &key) {
    const QFileInfo item(trashed);
    QFile info(item.absolutePath() + QStringLiteral("/../info/") + item.fileName() +
               QStringLiteral(".trashinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return "<no trashinfo>";
    const QList<QByteArray> lines = info.readAll().split('\n');
    if (lines.value(0) != "[Trash Info]")
        return "<no [Trash Info] group>";
    for (const QByteArray &line : lines) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return "<no " + key + "= line>";
}

// Where the .trashinfo of the item at trashed says it came from, as a file manager reads it.
QString originOf(const QString &trashed) {
    return QFile::decodeName(QByteArray::fromPercentEncoding(trashInfoLine(trashed, "Path")));
}

} // namespace

class TrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void replacingKeepsAWholeFileInPlaceAndTheOldOneInTheTrash_data();
    void replacingKeepsAWholeFileInPlaceAndTheOldOneInTheTrash();
    void aReplacementThatCannotBeMadeLeavesTheOldFile();
};

void TrashTest::cleanup() {
    Trash::setTestHooks({});
}

void TrashTest::replacingKeepsAWholeFileInPlaceAndTheOldOneInTheTrash_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exchangeRefused");
    QTest::addColumn<bool>("linkRefused");
    QTest::addColumn<QString>("inTrashBefore"); // a name the trash holds already, or empty
    QTest::addColumn<bool>("trashRefuses");
    QTest::addColumn<QString>("keptName"); // in the trash's files, or beside the document
    const QString story = QStringLiteral("Story.txt");
    QTest::newRow("exchanged") << story << false << false << "" << false << story;
    QTest::newRow("exchanged, not asked where") << story << false << false << "" << false << story;
    QTest::newRow("exchanged, the name taken in the trash")
        << story << false << false << story << false << "Story-1.txt";
    QTest::newRow("exchanged, a name the trash info percent-encodes")
        << QStringLiteral("Café 100%.txt") << false << false << "" << false
        << QStringLiteral("Café 100%.txt");
    QTest::newRow("no exchange: a second name") << story << true << false << "" << false << story;
    QTest::newRow("no exchange, no links: a copy") << story << true << true << "" << false << story;
    QTest::newRow("exchanged, no trash")
        << story << false << false << "" << true << "Story (replaced).txt";
    QTest::newRow("no exchange, no trash")
        << story << true << false << "" << true << "Story (replaced).txt";
    QTest::newRow("no exchange, no links, no trash")
        << story << true << true << "" << true << "Story (replaced).txt";
}

// Whoever lists or reads the folder meanwhile finds the document at every step, whole, the old or
// the new one, and the old one ends in the trash under its own name with its origin, from where
// it goes back to its place; where no trash takes it, it stays beside the document. The new file
// is no more open than the old one, and nothing is left under a temporary name.
void TrashTest::replacingKeepsAWholeFileInPlaceAndTheOldOneInTheTrash() {
    QFETCH(QString, name);
    QFETCH(bool, exchangeRefused);
    QFETCH(bool, linkRefused);
    QFETCH(QString, inTrashBefore);
    QFETCH(bool, trashRefuses);
    QFETCH(QString, keptName);
    TestSandbox sandbox;
    const OwnTrash ownTrash(sandbox);
    const QString trash = sandbox.trashPath();
    const QString folder = sandbox.path() + QStringLiteral("/Documents/Notes");
    const QString story = folder + QLatin1Char('/') + name;
    const QByteArray oldWords("Once upon a time, the old words.\n");
    const QByteArray newWords("The new words, handed over.\n");
    QVERIFY(writeBytes(story, oldWords));
    QVERIFY(QFile::setPermissions(story, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    if (!inTrashBefore.isEmpty()) {
        QVERIFY(writeBytes(trash + QStringLiteral("/files/") + inTrashBefore, "earlier"));
        QVERIFY(writeBytes(trash + QStringLiteral("/info/") + inTrashBefore +
                               QStringLiteral(".trashinfo"),
                           "[Trash Info]\nPath=/elsewhere/Story.txt\n"));
    }
    if (trashRefuses) {
        // Something that is no folder where the trash keeps its items.
        QVERIFY(writeBytes(trash + QStringLiteral("/files"), "not a folder"));
    }

    // The window between the steps is held open: a listing and a reader meet the document.
    QStringList steps;
    Trash::TestHooks hooks;
    hooks.exchangeRefused = exchangeRefused;
    hooks.linkRefused = linkRefused;
    hooks.atStep = [&](Trash::Step step, const QString &path, const QString &kept) {
        QCOMPARE(path, story);
        const bool replaced = step == Trash::Step::Replaced;
        steps.append(replaced ? QStringLiteral("replaced") : QStringLiteral("written"));
        QVERIFY2(entriesOf(folder).contains(name), qPrintable(entriesOf(folder).join(u'|')));
        QCOMPARE(contentsOf(story), replaced ? newWords : oldWords);
        QCOMPARE(contentsOf(kept), replaced ? oldWords : newWords);
        QCOMPARE(QFileInfo(kept).path(), folder);
    };
    Trash::setTestHooks(hooks);
    // Where the old file went is the same whether the caller asks for it or not.
    const bool asked = QTest::currentDataTag() != QByteArrayLiteral("exchanged, not asked where");
    QString keptPath;
    platform::Error error;
    QVERIFY2(Trash::replaceKeepingOld(story, newWords, asked ? &keptPath : nullptr, &error),
             qPrintable(error.description()));
    if (!asked)
        keptPath = trashRefuses ? folder + QLatin1Char('/') + keptName
                                : trash + QStringLiteral("/files/") + keptName;
    QCOMPARE(steps, (QStringList{QStringLiteral("written"), QStringLiteral("replaced")}));
    QCOMPARE(contentsOf(story), newWords);
    QCOMPARE(modeOf(story) & ~0640, 0);

    if (trashRefuses) {
        QCOMPARE(keptPath, folder + QLatin1Char('/') + keptName);
        QCOMPARE(entriesOf(folder), (QStringList{keptName, name}));
        QCOMPARE(contentsOf(keptPath), oldWords);
        return;
    }
    QCOMPARE(entriesOf(folder), QStringList{name});
    QCOMPARE(keptPath, trash + QStringLiteral("/files/") + keptName);
    QCOMPARE(contentsOf(keptPath), oldWords);
    // The origin is the document's path, percent-encoded, and the time it went is noted.
    QCOMPARE(trashInfoLine(keptPath, "Path"), QFile::encodeName(story).toPercentEncoding("/"));
    QVERIFY2(QDateTime::fromString(QString::fromLatin1(trashInfoLine(keptPath, "DeletionDate")),
                                   Qt::ISODate)
                 .isValid(),
             trashInfoLine(keptPath, "DeletionDate").constData());
    QStringList names{keptName + QStringLiteral(".trashinfo")};
    if (!inTrashBefore.isEmpty())
        names.append(inTrashBefore + QStringLiteral(".trashinfo"));
    names.sort();
    QCOMPARE(entriesOf(trash + QStringLiteral("/info")), names);
    if (!inTrashBefore.isEmpty())
        QCOMPARE(contentsOf(trash + QStringLiteral("/files/") + inTrashBefore),
                 QByteArray("earlier"));

    // "Restore", once the new file is gone: the old one goes back where its origin says.
    QVERIFY(QFile::remove(story));
    QVERIFY(QFile::rename(keptPath, originOf(keptPath)));
    QCOMPARE(contentsOf(story), oldWords);
}

// A document whose folder takes no new file cannot be replaced: the old file stays as it was,
// and the error names the document.
void TrashTest::aReplacementThatCannotBeMadeLeavesTheOldFile() {
    TestSandbox sandbox;
    const OwnTrash ownTrash(sandbox);
    const QString folder = sandbox.path() + QStringLiteral("/Documents");
    const QString story = folder + QStringLiteral("/Story.txt");
    QVERIFY(writeBytes(story, "old\n"));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const auto writable = qScopeGuard([&folder] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const WithoutAccessOverride asAUser;
    QString keptPath = QStringLiteral("unchanged");
    platform::Error error;
    QVERIFY(!Trash::replaceKeepingOld(story, "new\n", &keptPath, &error));
    QVERIFY2(error.description().contains(QStringLiteral("Story.txt")),
             qPrintable(error.description()));
    QCOMPARE(contentsOf(story), QByteArray("old\n"));
    QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("Story.txt")});
    QVERIFY(!QFileInfo::exists(sandbox.trashPath()));
}

QTEST_GUILESS_MAIN(TrashTest)
#include "tst_trash.moc"
