#include "JourneySteps.h"
#include "Notices.h"
#include "RunningKelvora.h"
#include "WithoutAccessOverride.h"
#include "app/KelvoraApplication.h"
#include "editor/RecoveryReserve.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationViewController.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

using namespace JourneySteps;

// A document that cannot be changed in its place, as a writer meets it: the first save that
// fails puts the text in a copy at once and one notice says why and where; the writing goes on
// in the copy meanwhile, and the notice stands until it is answered.
class RecoveryJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aReadOnlyDocumentGoesOnInACopy_data();
    void aReadOnlyDocumentGoesOnInACopy();
    void textKeptOutsideDocumentsAtQuitComesBackAtTheNextLaunch_data();
    void textKeptOutsideDocumentsAtQuitComesBackAtTheNextLaunch();
    void aDocumentThatCannotBeReadSaysWhy_data();
    void aDocumentThatCannotBeReadSaysWhy();
    void aTextTooTallToLayOutSaysWhyAndKeepsItsWords_data();
    void aTextTooTallToLayOutSaysWhyAndKeepsItsWords();
    void aDamagedSettingsFileIsKeptAndToldOnce_data();
    void aDamagedSettingsFileIsKeptAndToldOnce();

private:
    std::unique_ptr<RunningKelvora> m_kelvora;
};

void RecoveryJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
}

void RecoveryJourney::cleanup() {
    m_kelvora.reset();
}

void RecoveryJourney::aReadOnlyDocumentGoesOnInACopy_data() {
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void RecoveryJourney::aReadOnlyDocumentGoesOnInACopy() {
    QFETCH(bool, folderReadOnly);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath();
    const QString folder = documents + QStringLiteral("/Drafts");
    const QString path = folder + QStringLiteral("/Letter.txt");
    const QString original = QStringLiteral("Dear reader.\n");
    QVERIFY(QDir().mkpath(folder));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original.toUtf8());
    }
    const QString locked = folderReadOnly ? folder : path;
    const QFile::Permissions before = QFile::permissions(locked);
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, before); });
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup));
    // Root's rights would get round the mode.
    const WithoutAccessOverride asTheUser;

    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Drafts/Letter.txt")),
             qPrintable(kelvora.describe()));
    QAccessibleInterface *contents =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
    // The text itself, read while the alert covers it (and a screen reader no longer finds it).
    QWidget *text = RunningKelvora::widgetOf(contents);
    QVERIFY(kelvora.click(contents));
    kelvora.press(Qt::Key_Home, Qt::ControlModifier);
    RunningKelvora::type(QStringLiteral("Kept words. "));
    const QString typed = QStringLiteral("Kept words. ") + original;

    // The first autosave fails: one notice, and the copy is written already.
    const Notices::Shown notice =
        Notices::waitFor(QStringLiteral("“Letter.txt” Cannot Be Changed"), 6000);
    QVERIFY2(notice.row, qPrintable(kelvora.describe()));
    QCOMPARE(Notices::shown().size(), 1);
    QStringList copies;
    for (const QString &place : {folder, documents}) {
        for (const QString &name :
             QDir(place).entryList({QStringLiteral("Letter (*")}, QDir::Files))
            copies.append(place + QLatin1Char('/') + name);
    }
    QCOMPARE(copies.size(), 1);
    const QString copy = copies.constFirst();
    QCOMPARE(QFileInfo(copy).absolutePath(), folderReadOnly ? documents : folder);
    QCOMPARE(readText(copy), typed);
    QCOMPARE(readText(path), original);
    QVERIFY2(notice.message.contains(QStringLiteral("cannot be changed in its place")),
             qPrintable(notice.message));
    QVERIFY2(notice.message.contains(QFileInfo(copy).fileName()) &&
                 notice.message.contains(QFileInfo(copy).absolutePath()),
             qPrintable(notice.message));

    // The editor goes on with the copy: its title, and the typing that follows, while the
    // notice stands until it is answered.
    auto *title = qobject_cast<QLineEdit *>(RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document title"))));
    QVERIFY(title);
    QCOMPARE(title->text(), QFileInfo(copy).completeBaseName());
    RunningKelvora::type(QStringLiteral("More. "));
    const QString more = QStringLiteral("Kept words. More. ") + original;
    QCOMPARE(textOf(text), more);
    QTRY_COMPARE_WITH_TIMEOUT(readText(copy), more, 6000);
    QCOMPARE(Notices::titles(), QStringList{notice.title});
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    QCOMPARE(editorText(kelvora), more);
    QCOMPARE(readText(path), original);
}

void RecoveryJourney::textKeptOutsideDocumentsAtQuitComesBackAtTheNextLaunch_data() {
    QTest::addColumn<int>("placesFull"); // of the cache folder, the room kept, the runtime folder
    QTest::newRow("kept in the cache folder") << 0;
    QTest::newRow("kept in the room kept on Documents' disk") << 1;
    QTest::newRow("kept in the runtime folder") << 2;
}

// Quitting with typing not yet saved, while Documents takes no file: the words can only be kept
// outside Documents, out of the writer's sight. The next launch brings them back and says where.
void RecoveryJourney::textKeptOutsideDocumentsAtQuitComesBackAtTheNextLaunch() {
    QFETCH(int, placesFull);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath();
    const QString path = documents + QStringLiteral("/Letter.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Dear reader.\n");
    }
    const QString reserved = RecoveryReserve::recoveredTextsFolder();
    QVERIFY(QDir().mkpath(reserved));
    // Where the words go in each case, and what takes no file in the next: the room kept takes
    // no copy once its file has gone and none can be made again.
    const QString reserve = platform::Sandbox::recoveryReservePath();
    const QStringList outside{platform::Sandbox::cachesPath(), reserved,
                              platform::Sandbox::runtimePath()};
    const QStringList full =
        QStringList{documents, platform::Sandbox::cachesPath(), reserve}.mid(0, placesFull + 1);
    const QString keptIn = outside.at(placesFull);
    const QFile::Permissions before = QFile::permissions(documents);
    const auto makeRoom = qScopeGuard([&] {
        for (const QString &each : full)
            QFile::setPermissions(each, before);
    });
    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Letter.txt")),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"))));
    kelvora.press(Qt::Key_End, Qt::ControlModifier);
    RunningKelvora::type(QStringLiteral("Last words."));
    {
        if (full.contains(reserve)) {
            for (const QString &share : QDir(reserve).entryList({QStringLiteral("share-*")}))
                QVERIFY(QFile::remove(reserve + QLatin1Char('/') + share));
        }
        for (const QString &each : full)
            QVERIFY(QFile::setPermissions(each, QFile::ReadOwner | QFile::ExeOwner));
        const WithoutAccessOverride asTheUser;
        kelvora.terminate();
    }
    QCOMPARE(readText(path), QStringLiteral("Dear reader.\n"));
    const QStringList kept =
        QDir(keptIn + (placesFull == 1 ? QString() : QStringLiteral("/Recovered Texts")))
            .entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    for (const QString &each : full)
        QVERIFY(QFile::setPermissions(each, before));

    QVERIFY(kelvora.launch());
    // The notices of a launch come up as its window becomes active, before launch() returns.
    const Notices::Shown notice = Notices::titled(QStringLiteral("Unsaved Text Recovered"));
    QVERIFY2(notice.row, qPrintable(kelvora.describe()));
    const QStringList copies =
        QDir(documents).entryList({QStringLiteral("Letter (*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readText(documents + QLatin1Char('/') + copies.constFirst()),
             QStringLiteral("Dear reader.\nLast words."));
    QVERIFY2(notice.message.contains(
                 QStringLiteral("It is now in Documents as “%1”.").arg(copies.constFirst())),
             qPrintable(notice.message));
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    // Nothing is left outside Documents, and nothing is told again at the launch after.
    for (const QString &outside :
         {platform::Sandbox::cachesPath(), platform::Sandbox::runtimePath()})
        QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/Recovered Texts")));
    kelvora.terminate();
    // A notice would be up once the window is active, as above.
    QVERIFY(kelvora.launch());
    QVERIFY2(Notices::shown().isEmpty(), qPrintable(kelvora.describe()));
}

void RecoveryJourney::aDocumentThatCannotBeReadSaysWhy_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("reason");
    QByteArray binary(4096, '\0');
    for (int index = 0; index < binary.size(); ++index)
        binary[index] = char((index * 37) % 256);
    QTest::newRow("not text") << binary << true << QStringLiteral("isn’t text");
    QTest::newRow("no right to read it")
        << QByteArray("Private words.\n") << false << QStringLiteral("couldn’t be read");
}

// A document the user asks for that turns out unreadable: an alert says why, rather than the
// editor closing as if nothing had been asked, and the file stays as it was.
void RecoveryJourney::aDocumentThatCannotBeReadSaysWhy() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, readable);
    QFETCH(QString, reason);
    RunningKelvora &kelvora = *m_kelvora;
    const QString path = kelvora.documentsPath() + QStringLiteral("/Notes.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });
    if (!readable)
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    const WithoutAccessOverride asTheUser;

    QVERIFY(kelvora.click(
        kelvora.waitForControl(QAccessible::ListItem, QCoreApplication::applicationName())));
    QVERIFY(kelvora.doubleClick(
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Notes"))));
    QAccessibleInterface *ok =
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"), 6000);
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    const QStringList shown = alertShownWhole(ok);
    QVERIFY2(shown.join(QLatin1Char('\n')).contains(reason), qPrintable(shown.join('|')));
    // Answered from the keyboard, the alert leaves the keyboard in the window: the list it was
    // opened from went with the document browser, so it goes to the first control of the folder
    // list now shown, its menu button.
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QWidget *folderMenu =
        RunningKelvora::widgetOf(kelvora.find(QAccessible::Button, QStringLiteral("Folder Menu")));
    QVERIFY2(folderMenu, qPrintable(kelvora.describe()));
    QTRY_COMPARE(RunningKelvora::focusWidget(), folderMenu);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
}

void RecoveryJourney::aTextTooTallToLayOutSaysWhyAndKeepsItsWords_data() {
    QTest::addColumn<bool>("typedFirst");
    QTest::newRow("opened at a large font") << false;
    QTest::newRow("font raised after typing") << true;
}

// The text layout measures heights in 64ths of a pixel in an int, so no text can be laid out
// taller than 33,554,431 pixels; a taller one wrapped round to a negative height, and its end
// could not be scrolled to. 300,000 one-letter paragraphs stay well within that at the usual font
// and spacing and go well past it at the largest. The editor says why it does not go on with
// such a text, keeps it, and leaves the file as the text stands.
void RecoveryJourney::aTextTooTallToLayOutSaysWhyAndKeepsItsWords() {
    QFETCH(bool, typedFirst);
    RunningKelvora &kelvora = *m_kelvora;
    const QString path = kelvora.documentsPath() + QStringLiteral("/Long.txt");
    QByteArray original;
    for (int paragraph = 0; paragraph < 300000; ++paragraph)
        original += "x\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(original), original.size());
    }
    // As the Font Size and Line Spacing rows of the settings set them, to their largest.
    const auto largestFontAndSpacing = [] {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.setDouble(shell::FontSizeDefaultsKey, 40);
        defaults.setDouble(shell::LineHeightMultipleDefaultsKey, 50);
    };
    if (!typedFirst)
        largestFontAndSpacing();

    QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Long.txt")),
             qPrintable(kelvora.describe()));
    QByteArray expected = original;
    if (typedFirst) {
        QAccessibleInterface *contents =
            kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
        QTextDocument *document =
            qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(contents))->document();
        // At the usual font and spacing the text is laid out to its end, with nothing to tell.
        QTRY_VERIFY_WITH_TIMEOUT(document->lastBlock().layout()->lineCount() > 0, 60000);
        QVERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
        QVERIFY(kelvora.click(contents));
        kelvora.press(Qt::Key_Home, Qt::ControlModifier);
        RunningKelvora::type(QStringLiteral("Kept words. "));
        expected.prepend("Kept words. ");
        largestFontAndSpacing();
    }

    QAccessibleInterface *ok =
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"), 60000);
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    const QString shown = alertShownWhole(ok).join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(QStringLiteral("“Long.txt” can’t be shown because its text is too long "
                                           "to lay out")),
             qPrintable(shown));
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void RecoveryJourney::aDamagedSettingsFileIsKeptAndToldOnce_data() {
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("damaged before the launch") << false;
    QTest::newRow("damaged while Kelvora runs") << true;
}

// The settings file, garbled on the disk: Kelvora says so once, in its window, and names the copy
// it kept of the whole file; the settings Kelvora wrote in it stay in force. Garbled while Kelvora
// runs, the file is written anew from what Kelvora holds: the next launch opens the document the
// user was writing in.
void RecoveryJourney::aDamagedSettingsFileIsKeptAndToldOnce() {
    QFETCH(bool, whileRunning);
    // A sandbox of its own, whose settings file has not been read yet.
    m_kelvora.reset();
    m_kelvora = std::make_unique<RunningKelvora>();
    RunningKelvora &kelvora = *m_kelvora;
    const QString path = platform::UserDefaults::standardFilePath();
    const QByteArray sound = "[General]\nSortByDefaultsKey=\"@int:1\"\n";
    const QByteArray damaged = sound + "\xff\x01\xfe garbled \x02\n";
    const auto garble = [&] {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size();
    };
    if (!whileRunning)
        QVERIFY(garble());
    QVERIFY(kelvora.launch());
    if (whileRunning) {
        QFile document(kelvora.documentsPath() + QStringLiteral("/Letter.txt"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        QVERIFY(document.write("Dear reader\n") > 0);
        document.close();
        QVERIFY2(kelvora.openFromDocumentBrowser(QStringLiteral("Letter.txt")),
                 qPrintable(kelvora.describe()));
        // Garbled whole: the remembered folder and document are gone from the file.
        QVERIFY(garble());
        // The user turns to another program and back: Kelvora puts its settings on the disk as
        // it is left, and reads the file again.
        platform::Window *window = kelvora.window();
        window->showMinimized();
        window->showNormal();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    const Notices::Shown notice = Notices::waitFor(QStringLiteral("Settings Damaged"), 10000);
    QVERIFY2(notice.row, qPrintable(kelvora.describe()));
    const QStringList copies =
        QDir(QFileInfo(path).absolutePath())
            .entryList({QStringLiteral("kelvora.ini.damaged-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QVERIFY2(notice.message.contains(copies.constFirst()), qPrintable(notice.message));
    QFile copy(QFileInfo(path).absolutePath() + QLatin1Char('/') + copies.constFirst());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    QCOMPARE(platform::UserDefaults::standard().integerForKey(QStringLiteral("SortByDefaultsKey")),
             1);
    QCOMPARE(Notices::titles(), QStringList{QStringLiteral("Settings Damaged")});
    QVERIFY(Notices::answer(notice, QStringLiteral("OK")));

    // Told once: the file written anew is whole for the next launch, which says nothing.
    kelvora.terminate();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("garbled"));
    QVERIFY(kelvora.launch());
    if (whileRunning) {
        // The window opens the document where the user left it, behind the document browser it
        // starts on.
        const auto *scene = dynamic_cast<shell::SceneController *>(
            kelvora.kelvora().application().connectedScenes().value(0)->delegate());
        QVERIFY(scene);
        QTRY_VERIFY(scene->applicationViewController()->documentShown(
            kelvora.documentsPath() + QStringLiteral("/Letter.txt")));
    }
    QVERIFY(platform::UserDefaults::standard().synchronize());
    QCoreApplication::processEvents();
    QVERIFY(Notices::shown().isEmpty());
}

QTEST_MAIN(RecoveryJourney)
#include "tst_recovery.moc"
