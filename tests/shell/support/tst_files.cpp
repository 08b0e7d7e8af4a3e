#include "shell/support/FileManagerAdditions.h"
#include "shell/support/SetAdditions.h"
#include "shell/support/StringAdditions.h"

#include "platform/Sandbox.h"

#include "TestSandbox.h"
#include "WithoutAccessOverride.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using platform::Error;

namespace {

void writeFile(const QString &path, const QByteArray &contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class FilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conflictNames_data();
    void conflictNames();
    void conflictPathInRealFolders();
    void nameHolders_data();
    void nameHolders();
    void conflictPathFailsWhenTheFolderCannotBeListed();
    void conflictPathCarriesTheDeviceNameSafely();
    void moves_data();
    void moves();
    void standardFolders();
};

void FilesTest::conflictNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");

    const QString studio = QStringLiteral("Studio");
    const QString copy = QStringLiteral(" (Studio's conflicted copy 2026-12-13)");
    QTest::newRow("message, other case taken")
        << "Chapter 3.txt" << QStringList{"chapter 3.TXT"} << studio << "Chapter 3" + copy + ".txt";
    QTest::newRow("message, message name taken too")
        << "Chapter 3.txt" << QStringList{"chapter 3.TXT", "CHAPTER 3" + copy + ".txt"} << studio
        << "Chapter 3" + copy + " 1.txt";
    QTest::newRow("no message, taken twice")
        << "Untitled.txt" << QStringList{"Untitled.txt", "untitled 1.txt"} << QString()
        << "Untitled 2.txt";
    QTest::newRow("no message, free")
        << "Untitled Folder" << QStringList{} << QString() << "Untitled Folder";
    QTest::newRow("message, no extension")
        << "Outline" << QStringList{} << studio << "Outline" + copy;
    QTest::newRow("message, no extension, taken")
        << "Outline" << QStringList{"Outline" + copy} << studio << "Outline" + copy + " 1";
    QTest::newRow("decomposed name, composed entry")
        << QStringLiteral("Cafe\u0301.txt") << QStringList{QStringLiteral("caf\u00e9.txt")}
        << QString() << QStringLiteral("Cafe\u0301 1.txt");
    QTest::newRow("composed name, decomposed entry")
        << QStringLiteral("Caf\u00e9.txt") << QStringList{QStringLiteral("CAFE\u0301.TXT")}
        << QString() << QStringLiteral("Caf\u00e9 1.txt");
    QStringList many{"a.txt"};
    for (int i = 1; i <= 12; ++i) {
        many << QStringLiteral("A %1.txt").arg(i);
    }
    QTest::newRow("taken many times") << "a.txt" << many << QString() << "a 13.txt";
    QTest::newRow("number already in the name")
        << "a 1.txt" << QStringList{"a 1.txt"} << QString() << "a 1 1.txt";
    QTest::newRow("dot file has no extension")
        << ".profile" << QStringList{".profile"} << QString() << ".profile 1";
    QTest::newRow("only the last extension")
        << "notes.tar.gz" << QStringList{"notes.tar.gz"} << QString() << "notes.tar 1.gz";
    QTest::newRow("device name with slash, NUL and leading dots")
        << "a.txt" << QStringList{"a.txt"} << QStringLiteral("../Bob/Mac\u0000Book\n")
        << "a (-Bob-MacBook's conflicted copy 2026-12-13).txt";
}

void FilesTest::conflictNames() {
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QSet<QString> normalized;
    for (const QString &entry : taken) {
        normalized.insert(StringAdditions::normalizedDropboxPath(entry));
    }
    const SetAdditions::ConflictMessage message{device, QDate(2026, 12, 13)};
    const QString result = SetAdditions::conflictNameForNameInNormalizedSet(
        normalized, name, device.isNull() ? nullptr : &message);
    QCOMPARE(result, expected);
    QVERIFY(!normalized.contains(StringAdditions::normalizedDropboxPath(result)));
}

void FilesTest::conflictPathInRealFolders() {
    TestSandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/Documents/Notes");
    writeFile(folder + QStringLiteral("/untitled.TXT"), "x");
    writeFile(folder + QStringLiteral("/.Untitled 1.txt"), "x");
    writeFile(folder + QStringLiteral("/Untitled 2.txt/inner.txt"), "x");

    QCOMPARE(
        FileManagerAdditions::conflictPathForPath(folder + QStringLiteral("/Untitled.txt"), false),
        folder + QStringLiteral("/Untitled 1.txt"));

    // A missing folder is made, and the wanted name is free in it.
    const QString missing = sandbox.path() + QStringLiteral("/Documents/New/Deeper/Untitled.txt");
    Error error;
    QCOMPARE(FileManagerAdditions::conflictPathForPath(missing, false, &error), missing);
    QVERIFY(error.isNull());
    QVERIFY(QFileInfo(QFileInfo(missing).path()).isDir());

    // A folder that cannot be made: a file stands where it should be.
    writeFile(sandbox.path() + QStringLiteral("/Documents/Plain"), "x");
    QVERIFY(FileManagerAdditions::conflictPathForPath(
                sandbox.path() + QStringLiteral("/Documents/Plain/a.txt"), false, &error)
                .isNull());
    QVERIFY(!error.isNull());

    error = Error();
    QVERIFY(FileManagerAdditions::conflictPathForPath(folder + QStringLiteral("/.."), false, &error)
                .isNull());
    QVERIFY(!error.isNull());
}

void FilesTest::nameHolders_data() {
    // The folder's entries (a trailing "/" makes a folder), the name wanted, the entry that does
    // not count, and the entry that holds the name (empty: none).
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("except");
    QTest::addColumn<QString>("holder");
    const QString notes = QStringLiteral("Notes.txt");
    QTest::newRow("free") << QStringList{notes} << QStringLiteral("Other.txt") << QString()
                          << QString();
    QTest::newRow("exact") << QStringList{notes} << notes << QString() << notes;
    QTest::newRow("other case") << QStringList{QStringLiteral("notes.TXT")} << notes << QString()
                                << QStringLiteral("notes.TXT");
    QTest::newRow("decomposed") << QStringList{QStringLiteral("Cafe\u0301.txt")}
                                << QStringLiteral("Caf\u00e9.txt") << QString()
                                << QStringLiteral("Cafe\u0301.txt");
    QTest::newRow("a folder") << QStringList{QStringLiteral("Drafts/")} << QStringLiteral("DRAFTS")
                              << QString() << QStringLiteral("Drafts");
    // Where two entries share a name already, the one of exactly that name is the one meant.
    QTest::newRow("exact before other case")
        << QStringList{QStringLiteral("NOTES.txt"), notes, QStringLiteral("notes.txt")} << notes
        << QString() << notes;
    // An item renamed to another case of its own name holds no name but its own.
    QTest::newRow("the item itself")
        << QStringList{notes} << QStringLiteral("NOTES.txt") << notes << QString();
}

void FilesTest::nameHolders() {
    QFETCH(QStringList, entries);
    QFETCH(QString, wanted);
    QFETCH(QString, except);
    QFETCH(QString, holder);
    TestSandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/Documents/");
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(folder + entry));
        else
            writeFile(folder + entry, "x");
    }
    const QString found = FileManagerAdditions::pathTakingName(
        folder + wanted, except.isEmpty() ? QString() : folder + except);
    QCOMPARE(found, holder.isEmpty() ? QString() : folder + holder);
}

void FilesTest::conflictPathFailsWhenTheFolderCannotBeListed() {
    TestSandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/Locked");
    writeFile(folder + QStringLiteral("/a.txt"), "x");
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
    Error error;
    QString result;
    {
        WithoutAccessOverride noOverride;
        result = FileManagerAdditions::conflictPathForPath(folder + QStringLiteral("/a.txt"), false,
                                                           &error);
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(result.isNull(), qPrintable(result));
    QCOMPARE(error.domain(), platform::PosixErrorDomain);
    QCOMPARE(error.code(), EACCES);
}

void FilesTest::conflictPathCarriesTheDeviceNameSafely() {
    TestSandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/Documents");
    writeFile(folder + QStringLiteral("/a.txt"), "x");
    const QString path = FileManagerAdditions::conflictPathForPath(folder + "/a.txt");
    QCOMPARE(QFileInfo(path).path(), folder);
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(name.startsWith(QStringLiteral("a (")), qPrintable(name));
    QVERIFY2(name.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
             qPrintable(name));
    QVERIFY2(name.endsWith(QStringLiteral(").txt")), qPrintable(name));
    QVERIFY(!QFileInfo::exists(path));
}

void FilesTest::moves_data() {
    QTest::addColumn<QStringList>("files"); // relative paths; each file holds its own path
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("afterwards"); // every entry of the folder, sorted

    QTest::newRow("case-only rename") << QStringList{"notes.txt"} << "notes.txt"
                                      << "Notes.txt" << true << QStringList{"Notes.txt"};
    QTest::newRow("case-only rename, both names exist")
        << QStringList{"notes.txt", "Notes.txt"} << "notes.txt"
        << "Notes.txt" << false << QStringList{"Notes.txt", "notes.txt"};
    QTest::newRow("composition-only rename")
        << QStringList{QStringLiteral("Cafe\u0301.txt")} << QStringLiteral("Cafe\u0301.txt")
        << QStringLiteral("Caf\u00e9.txt") << true << QStringList{QStringLiteral("Caf\u00e9.txt")};
    QTest::newRow("case-only rename of a folder onto another")
        << QStringList{"dir/a.txt", "Dir/b.txt"} << "dir"
        << "Dir" << false << QStringList{"Dir", "dir"};
    QTest::newRow("plain rename") << QStringList{"a.txt"} << "a.txt"
                                  << "b.txt" << true << QStringList{"b.txt"};
    QTest::newRow("plain rename refuses to replace")
        << QStringList{"a.txt", "b.txt"} << "a.txt"
        << "b.txt" << false << QStringList{"a.txt", "b.txt"};
    QTest::newRow("folder onto an empty folder") << QStringList{"a/x.txt", "b/"} << "a"
                                                 << "b" << false << QStringList{"a", "b"};
    QTest::newRow("missing source") << QStringList{} << "a.txt"
                                    << "b.txt" << false << QStringList{};
    QTest::newRow("same path") << QStringList{"a.txt"} << "a.txt"
                               << "a.txt" << true << QStringList{"a.txt"};
}

void FilesTest::moves() {
    QFETCH(QStringList, files);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, moved);
    QFETCH(QStringList, afterwards);

    TestSandbox sandbox;
    const QString root = sandbox.path() + QStringLiteral("/Documents");
    QDir().mkpath(root);
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(root + QLatin1Char('/') + file);
        } else {
            writeFile(root + QLatin1Char('/') + file, file.toUtf8());
        }
    }
    const QByteArray sourceContents = contentsOf(root + QLatin1Char('/') + source);

    Error error;
    QCOMPARE(FileManagerAdditions::my_moveItemAtPath(root + QLatin1Char('/') + source,
                                                     root + QLatin1Char('/') + destination, &error),
             moved);
    QCOMPARE(error.isNull(), moved);

    QStringList entries =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    QCOMPARE(entries, afterwards);
    // Nothing lost: every file still holds what it held.
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/'))) {
            continue;
        }
        QString place = root + QLatin1Char('/') + file;
        if (moved && file == source) {
            place = root + QLatin1Char('/') + destination;
        }
        QCOMPARE(contentsOf(place), file.toUtf8());
    }
    if (moved && QFileInfo(root + QLatin1Char('/') + destination).isFile()) {
        QCOMPARE(contentsOf(root + QLatin1Char('/') + destination), sourceContents);
    }
}

void FilesTest::standardFolders() {
    TestSandbox sandbox;
    // Found, never made: only the document store may make it.
    QVERIFY(FileManagerAdditions::documentDirectory().isNull());
    QVERIFY(!QFileInfo::exists(platform::Sandbox::documentsPath()));
    QVERIFY(QDir().mkdir(platform::Sandbox::documentsPath()));
    QCOMPARE(FileManagerAdditions::documentDirectory(), platform::Sandbox::documentsPath());
    const QString support = FileManagerAdditions::applicationSupportDirectory();
    QVERIFY(support.endsWith(QStringLiteral("/Application Support/") +
                             platform::Sandbox::executableName()));
    QVERIFY(QFileInfo(support).isDir());

    const QString temporary = FileManagerAdditions::tempDirectory();
    QVERIFY(QFileInfo(temporary).isDir());
    const QString unused = FileManagerAdditions::tempDirectoryUnusedPath();
    QVERIFY(StringAdditions::isPathInsideFolder(unused, temporary));
    QVERIFY(!QFileInfo::exists(unused));
    QVERIFY(unused != FileManagerAdditions::tempDirectoryUnusedPath());

    Error error;
    const QString made = FileManagerAdditions::findOrCreateDirectory(
        FileManagerAdditions::SearchPathDirectory::Caches, QStringLiteral("Thumbnails"), &error);
    QVERIFY(QFileInfo(made).isDir());
    QVERIFY(error.isNull());

    writeFile(platform::Sandbox::cachesPath() + QStringLiteral("/Occupied"), "x");
    QVERIFY(
        FileManagerAdditions::findOrCreateDirectory(
            FileManagerAdditions::SearchPathDirectory::Caches, QStringLiteral("Occupied"), &error)
            .isNull());
    QCOMPARE(error.domain(), FileManagerAdditions::DirectoryLocationDomain);
    QCOMPARE(error.code(), int(FileManagerAdditions::FileExistsAtDirectoryLocation));
}

QTEST_GUILESS_MAIN(FilesTest)
#include "tst_files.moc"
