#include "FakeClock.h"
#include "TestSandbox.h"

#include "editor/BaseText.h"
#include "editor/DocumentSession.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text a user edits, with no screen: what the session merges in replaces it.
class PlainText : public editor::EditedText {
public:
    QString value;

    QString text() const override { return value; }
    bool textEquals(const QString &text) const override { return value == text; }
    void replaceText(const QString &oldText, const QString &newText, bool keepHistory) override {
        Q_UNUSED(keepHistory);
        QCOMPARE(value, oldText);
        value = newText;
    }
};

// The text as a screen shows it: a long first read settles once it is on screen.
class ShownText : public PlainText {
public:
    bool settlesLongReadsLater() const override { return true; }
};

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A text long enough that the session keeps its base out of memory: numbered lines, so that a
// change to one line stands apart from a change to another.
QString longText() {
    QString text;
    for (int line = 0; text.size() <= editor::BaseText::LongLength; ++line)
        text += QStringLiteral("Line %1 of a long draft, kept as it was written.\n").arg(line);
    return text;
}

// Sets the umask for the life of the object.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask)
        : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
};

int modeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

// What the test runs as a process of its own: a session over the file at path, which prints
// where it keeps the base and then waits to be killed.
constexpr char HoldBaseVariable[] = "KELVORA_TEST_HOLD_BASE_OF";

int holdBaseUntilKilled(const QString &path) {
    PlainText text;
    editor::DocumentSession session(path, &text);
    session.syncWithDisk();
    std::printf("%s\n", qPrintable(session.baseScratchPath()));
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

// The document session on its own, with no screen and no event loop to speak of: a document of
// the Documents folder as it meets the text on disk and the text typed.
class DocumentSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passKeepsEveryText_data();
    void passKeepsEveryText();
    void longBaseMergesFromOutsideMemory_data();
    void longBaseMergesFromOutsideMemory();
    void longBaseGoesWithTheSession();
    void longBaseOfAKilledProcessGoesAtStartUp();
    void longFirstReadSettlesOnceShown_data();
    void longFirstReadSettlesOnceShown();
};

void DocumentSessionTest::passKeepsEveryText_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("disk"); // null: the file was removed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file"); // null: there is none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("copy"); // null: no copy is made

    const QString two = QStringLiteral("one\ntwo\n");
    const QString twoTyped = QStringLiteral("one\ntwo!\n");
    const QString three = QStringLiteral("alpha line\nbeta line\ngamma line\n");
    const QString quick = QStringLiteral("The quick brown fox jumps.\n");
    const QString lazy = QStringLiteral("The lazy black dog sleeps.\n");
    const QString slow = QStringLiteral("The slow grey cat jumps.\n");
    QTest::newRow("nothing changed") << two << two << two << two << two << QString();
    QTest::newRow("typed") << two << two << twoTyped << twoTyped << twoTyped << QString();
    QTest::newRow("changed on disk")
        << two << QStringLiteral("ONE\ntwo\n") << two << QStringLiteral("ONE\ntwo\n")
        << QStringLiteral("ONE\ntwo\n") << QString();
    const QString merged = QStringLiteral("ALPHA LINE\nbeta line\ngamma line edited\n");
    QTest::newRow("both, apart") << three << QStringLiteral("ALPHA LINE\nbeta line\ngamma line\n")
                                 << QStringLiteral("alpha line\nbeta line\ngamma line edited\n")
                                 << merged << merged << QString();
    QTest::newRow("both, the same change")
        << two << twoTyped << twoTyped << twoTyped << twoTyped << QString();
    // The document's file keeps what was written there; the copy beside it holds the typing.
    QTest::newRow("both, overlapping") << quick << lazy << slow << lazy << slow << slow;
    QTest::newRow("file removed, typed")
        << two << QString() << twoTyped << QString() << twoTyped << twoTyped;
    QTest::newRow("file removed, nothing typed")
        << two << QString() << two << QString() << two << QString();
}

void DocumentSessionTest::passKeepsEveryText() {
    QFETCH(QString, base);
    QFETCH(QString, disk);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(QString, copy);
    TestSandbox sandbox;
    const Umask umask(022);
    const QString folder = sandbox.path() + QStringLiteral("/Documents/Drafts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Note.txt");
    QVERIFY(writeBytes(path, base.toUtf8()));
    // Kept from others by its owner: so are its copies, even once it is gone.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    PlainText text;
    FakeClock clock;
    editor::DocumentSession session(path, &text, nullptr, &clock);
    QStringList gone;
    connect(&session, &editor::DocumentSession::fileGone, this, [&] { gone << path; });

    session.syncWithDisk();
    QCOMPARE(text.value, base);
    text.value = typed;
    session.textChanged();
    QCOMPARE(session.hasUnsavedChanges(), typed != base);
    if (disk.isNull())
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(writeBytes(path, disk.toUtf8()));
    session.syncWithDisk();

    QCOMPARE(text.value, shown);
    QCOMPARE(QFile::exists(path), !file.isNull());
    QCOMPARE(QString::fromUtf8(readBytes(path)), file.isNull() ? QString("") : file);
    if (!file.isNull())
        QCOMPARE(modeOf(path), 0600);
    QStringList copies = QDir(folder).entryList(QDir::Files);
    copies.removeAll(QStringLiteral("Note.txt"));
    QCOMPARE(copies.size(), copy.isNull() ? 0 : 1);
    if (!copy.isNull()) {
        const QString copyPath = folder + QLatin1Char('/') + copies.constFirst();
        QVERIFY2(copies.constFirst().startsWith(QStringLiteral("Note (")),
                 qPrintable(copies.constFirst()));
        QCOMPARE(QString::fromUtf8(readBytes(copyPath)), copy);
        QCOMPARE(modeOf(copyPath), 0600);
        // The session goes on with the copy.
        QCOMPARE(session.path(), copyPath);
    } else if (!file.isNull()) {
        QCOMPARE(session.path(), path);
    }
    QVERIFY(!session.hasUnsavedChanges());
    // A file gone with nothing to keep ends the session.
    QCOMPARE(session.isClosed(), file.isNull() && copy.isNull());
    QCOMPARE(gone.size(), session.isClosed() ? 1 : 0);
    // Nothing is left to write: no autosave waits, and another pass changes nothing.
    QVERIFY(!session.isAutosaveArmed());
    session.syncWithDisk();
    QCOMPARE(text.value, shown);
}

void DocumentSessionTest::longBaseMergesFromOutsideMemory_data() {
    QTest::addColumn<QString>("harm"); // what befalls the scratch file that keeps the base
    QTest::addColumn<bool>("clean");
    QTest::newRow("read back intact") << "none" << true;
    QTest::newRow("a character changed") << "damaged" << false;
    QTest::newRow("cut short") << "cut" << false;
    // The session holds the file itself, not its name.
    QTest::newRow("removed") << "removed" << true;
    QTest::newRow("a symbolic link put in its place") << "symbolic link" << true;
    QTest::newRow("a hard link put in its place") << "hard link" << true;
}

// A long base lies in a scratch file only the user may read. Read back intact, it merges a
// change made on disk with the typing as in memory; found damaged, nothing tells whose change is
// whose, and both texts are kept whole: the file keeps what is on disk, a conflict copy takes the
// typing. Whatever is put at the scratch file's name (a link to another of the user's documents)
// is never written into.
void DocumentSessionTest::longBaseMergesFromOutsideMemory() {
    QFETCH(QString, harm);
    QFETCH(bool, clean);
    TestSandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Long.txt");
    const QString base = longText();
    QVERIFY(writeBytes(path, base.toUtf8()));
    const QByteArray otherText = "Another document, which no base is ever written into.\n";
    const QString other = sandbox.writeFile(QStringLiteral("Documents/Other.txt"), otherText);
    PlainText text;
    FakeClock clock;
    editor::DocumentSession session(path, &text, nullptr, &clock);
    session.syncWithDisk();
    QCOMPARE(text.value, base);

    const QString scratch = session.baseScratchPath();
    QVERIFY(!scratch.isEmpty());
    QCOMPARE(QFileInfo(scratch).absolutePath(),
             QFileInfo(platform::Sandbox::temporaryPath()).absoluteFilePath());
    QCOMPARE(modeOf(scratch), 0600);
    QCOMPARE(session.baseText(), std::optional<QString>(base));

    // The typing is told from the base as with a base in memory: by its length, or else by what
    // it holds.
    text.value = base;
    session.textChanged();
    QVERIFY(!session.hasUnsavedChanges());
    QString sameLength = base;
    sameLength[0] = QLatin1Char('l');
    text.value = sameLength;
    session.textChanged();
    QVERIFY(session.hasUnsavedChanges());

    const QString typed = base + QStringLiteral("Typed at the end.\n");
    text.value = typed;
    session.textChanged();
    const QString onDisk = QStringLiteral("Written elsewhere at the top.\n") + base;
    QVERIFY(writeBytes(path, onDisk.toUtf8()));
    QFile file(scratch);
    if (harm == QLatin1String("damaged")) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() / 2));
        QCOMPARE(file.write("Z\0", 2), 2);
        file.close();
    } else if (harm == QLatin1String("cut")) {
        QVERIFY(file.resize(file.size() - 2));
    } else if (harm == QLatin1String("removed")) {
        QVERIFY(file.remove());
    } else if (harm == QLatin1String("symbolic link")) {
        QVERIFY(file.remove());
        QVERIFY(QFile::link(other, scratch));
    } else if (harm == QLatin1String("hard link")) {
        QVERIFY(file.remove());
        QCOMPARE(
            ::link(QFile::encodeName(other).constData(), QFile::encodeName(scratch).constData()),
            0);
    }
    session.syncWithDisk();
    QCOMPARE(readBytes(other), otherText);

    QStringList copies = QDir(folder).entryList(QDir::Files);
    copies.removeAll(QStringLiteral("Long.txt"));
    copies.removeAll(QStringLiteral("Other.txt"));
    if (clean) {
        const QString merged = QStringLiteral("Written elsewhere at the top.\n") + typed;
        QCOMPARE(text.value, merged);
        QCOMPARE(QString::fromUtf8(readBytes(path)), merged);
        QCOMPARE(copies, QStringList());
    } else {
        QCOMPARE(text.value, typed);
        QCOMPARE(QString::fromUtf8(readBytes(path)), onDisk);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(QString::fromUtf8(readBytes(folder + QLatin1Char('/') + copies.constFirst())),
                 typed);
        QCOMPARE(session.path(), folder + QLatin1Char('/') + copies.constFirst());
    }
    // The new base is kept out of memory again, in the same file, and read back whole.
    QCOMPARE(session.baseScratchPath(), scratch);
    QCOMPARE(session.baseText(), std::optional<QString>(text.value));
    QCOMPARE(readBytes(other), otherText);
}

// The scratch file is kept whatever the umask (002 leaves new folders open to the user's group).
void DocumentSessionTest::longBaseGoesWithTheSession() {
    TestSandbox sandbox;
    const Umask umask(002);
    const QString path =
        sandbox.writeFile(QStringLiteral("Documents/Long.txt"), longText().toUtf8());
    PlainText text;
    FakeClock clock;
    QString scratch;
    {
        editor::DocumentSession session(path, &text, nullptr, &clock);
        session.syncWithDisk();
        scratch = session.baseScratchPath();
        QVERIFY(QFile::exists(scratch));
    }
    QVERIFY(!QFile::exists(scratch));

    // A short base never leaves memory.
    const QString shortPath =
        sandbox.writeFile(QStringLiteral("Documents/Short.txt"), QByteArray("A short note.\n"));
    PlainText shortText;
    editor::DocumentSession session(shortPath, &shortText, nullptr, &clock);
    session.syncWithDisk();
    QVERIFY(session.baseScratchPath().isEmpty());
    QCOMPARE(session.baseText(), std::optional<QString>(QStringLiteral("A short note.\n")));
}

// A process killed with a long base open leaves its scratch file; the start-up sweep of the next
// run removes it, and never that of a process still running.
void DocumentSessionTest::longBaseOfAKilledProcessGoesAtStartUp() {
    TestSandbox sandbox;
    const QString path =
        sandbox.writeFile(QStringLiteral("Documents/Long.txt"), longText().toUtf8());
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(HoldBaseVariable), path);
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
    const QString scratch = QString::fromLocal8Bit(holder.readLine()).trimmed();
    QVERIFY(QFile::exists(scratch));
    QCOMPARE(platform::TemporaryFiles::removeLeftoversEverywhere(), 0);
    QVERIFY(QFile::exists(scratch));

    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFile::exists(scratch));
    QCOMPARE(platform::TemporaryFiles::removeLeftoversEverywhere(), 1);
    QVERIFY(!QFile::exists(scratch));
}

void DocumentSessionTest::longFirstReadSettlesOnceShown_data() {
    QTest::addColumn<QString>("first"); // what comes before the read settles
    QTest::newRow("nothing") << "settle";
    QTest::newRow("typing") << "type";
    QTest::newRow("a pass") << "pass";
    QTest::newRow("a pass, the text not held exactly") << "pass, not held";
    QTest::newRow("settling, the text not held exactly") << "settle, not held";
}

// A long text shows before its first read settles. Until then the read is the base the session
// answers with; whatever comes first settles it: typing makes an edit of the read, a pass merges
// from it. A text that does not hold what was read is never saved: the file stays as it is, and
// the session closes as for an unreadable file.
void DocumentSessionTest::longFirstReadSettlesOnceShown() {
    QFETCH(QString, first);
    TestSandbox sandbox;
    const QString read = longText();
    const QString path = sandbox.writeFile(QStringLiteral("Documents/Long.txt"), read.toUtf8());
    ShownText text;
    FakeClock clock;
    editor::DocumentSession session(path, &text, nullptr, &clock);
    QSignalSpy shown(&session, &editor::DocumentSession::firstReadShown);
    QSignalSpy unreadable(&session, &editor::DocumentSession::unreadable);
    session.syncWithDisk();
    QCOMPARE(text.value, read);
    QCOMPARE(shown.count(), 1);
    QVERIFY(session.isSettlingFirstRead());
    QVERIFY(session.hasBase());
    QCOMPARE(session.baseText(), std::optional<QString>(read));
    QVERIFY(session.baseScratchPath().isEmpty());

    const bool heldExactly = !first.endsWith(QLatin1String("not held"));
    if (!heldExactly)
        text.value.chop(1);
    const QString typed = QStringLiteral("Typed first.\n") + read;
    if (first == QLatin1String("type")) {
        text.value = typed;
        session.textChanged();
        QVERIFY(session.hasUnsavedChanges());
        clock.advance(editor::DocumentSession::AutosaveDelayMs);
    } else if (first.startsWith(QLatin1String("pass"))) {
        session.syncWithDisk();
    } else {
        session.settleFirstRead();
    }
    QVERIFY(!session.isSettlingFirstRead());
    if (!heldExactly) {
        QCOMPARE(unreadable.count(), 1);
        QVERIFY(session.isClosed());
        session.syncWithDisk();
        QCOMPARE(readBytes(path), read.toUtf8());
        QCOMPARE(QDir(sandbox.path() + QStringLiteral("/Documents")).entryList(QDir::Files),
                 QStringList{QStringLiteral("Long.txt")});
        return;
    }
    QCOMPARE(unreadable.count(), 0);
    const QString saved = first == QLatin1String("type") ? typed : read;
    QCOMPARE(readBytes(path), saved.toUtf8());
    QVERIFY(!session.hasUnsavedChanges());
    QVERIFY(!session.baseScratchPath().isEmpty());
    QCOMPARE(session.baseText(), std::optional<QString>(saved));
}

int main(int argc, char **argv) {
    const QString heldPath = qEnvironmentVariable(HoldBaseVariable);
    QCoreApplication application(argc, argv);
    if (!heldPath.isEmpty())
        return holdBaseUntilKilled(heldPath);
    DocumentSessionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_documentsession.moc"
