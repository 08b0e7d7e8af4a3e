#include "FakeClock.h"
#include "TestSandbox.h"

#include "editor/DocumentSession.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The text a user edits, with no screen: what the session merges in replaces it.
class PlainText : public editor::EditedText {
public:
    QString value;

    QString text() const override { return value; }
    bool textEquals(const QString &text) const override { return value == text; }
    void replaceText(const QString &oldText, const QString &newText, bool undoable) override {
        Q_UNUSED(undoable);
        QCOMPARE(value, oldText);
        value = newText;
    }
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

} // namespace

// The document session on its own, with no screen and no event loop to speak of: a document of
// the Documents folder as it meets the text on disk and the text typed.
class DocumentSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passKeepsEveryText_data();
    void passKeepsEveryText();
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
    const QString folder = sandbox.path() + QStringLiteral("/Documents/Drafts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Note.txt");
    QVERIFY(writeBytes(path, base.toUtf8()));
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
    QStringList copies = QDir(folder).entryList(QDir::Files);
    copies.removeAll(QStringLiteral("Note.txt"));
    QCOMPARE(copies.size(), copy.isNull() ? 0 : 1);
    if (!copy.isNull()) {
        const QString copyPath = folder + QLatin1Char('/') + copies.constFirst();
        QVERIFY2(copies.constFirst().startsWith(QStringLiteral("Note (")),
                 qPrintable(copies.constFirst()));
        QCOMPARE(QString::fromUtf8(readBytes(copyPath)), copy);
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

QTEST_GUILESS_MAIN(DocumentSessionTest)
#include "tst_documentsession.moc"
