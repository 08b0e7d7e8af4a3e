#include "JourneySteps.h"
#include "RunningKelvora.h"
#include "Watchdog.h"

#include "folders/FolderServices.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace JourneySteps;

namespace {

QRect onScreen(const QWidget *window) {
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// The user's home, and so the desktop's trash in it, inside the sandbox while this lives.
class TrashInSandbox {
public:
    explicit TrashInSandbox(const QString &sandbox)
        : home(sandbox + QStringLiteral("/Home"))
        , trash(home + QStringLiteral("/.local/share/Trash"))
        , m_previousHome(qgetenv("HOME"))
        , m_previousData(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_DATA_HOME");
    }
    ~TrashInSandbox() {
        qputenv("HOME", m_previousHome);
        m_previousData.isEmpty() ? qunsetenv("XDG_DATA_HOME")
                                 : qputenv("XDG_DATA_HOME", m_previousData);
    }
    TrashInSandbox(const TrashInSandbox &) = delete;
    TrashInSandbox &operator=(const TrashInSandbox &) = delete;

    const QString home;
    const QString trash;

private:
    const QByteArray m_previousHome;
    const QByteArray m_previousData;
};

const QStringList FolderMenuRows{
    QStringLiteral("Rename"), QStringLiteral("Import From Cloud Storage"),
    QStringLiteral("Sync All Now"), QStringLiteral("Sync This Folder")};

} // namespace

// The folder list as a user works it: the title menu and each of its rows, the window after a
// menu closes, a second menu after the first.
class FolderListJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aClickOutsideTheMenuClosesItAndTheWindowAnswers();
    void aPlaceholderRowShowsItsAlertAndOpensNothing_data();
    void aPlaceholderRowShowsItsAlertAndOpensNothing();
    void everyToolbarButtonOpensWhatItNames_data();
    void everyToolbarButtonOpensWhatItNames();
    void eachTitleMenuRowDoesWhatItSays_data();
    void eachTitleMenuRowDoesWhatItSays();
    void importFromCloudStorageListsTheDocument();
    void aPipePickedForImportIsRefusedAtOnce();
    void aNameClashAsksWithEveryButtonWhole_data();
    void aNameClashAsksWithEveryButtonWhole();
    void renameByTheTitleDeleteByTheRowsMenu();
    void searchByNameAndByContent();
    void aNameThatIsNotUtf8OpensOrDeletesItsOwnFile_data();
    void aNameThatIsNotUtf8OpensOrDeletesItsOwnFile();

private:
    bool menuShown() const;
    void makePlaceholders();
    void makeNotes();
    QAccessibleInterface *toolbarButton(const QString &name) const;

    std::unique_ptr<RunningKelvora> m_kelvora;
};

void FolderListJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    makePlaceholders();
    makeNotes();
    QVERIFY2(m_kelvora->openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(m_kelvora->describe()));
    QTRY_VERIFY(folderRowNames(*m_kelvora).contains(QStringLiteral("Tips & Tricks")));
}

// Empty files standing for server files: one waiting for its download, one of a type that is
// not synced. No user action makes them, so the store is told directly.
void FolderListJourney::makePlaceholders() {
    PathController *store = FolderServices::currentPathController();
    QVERIFY(store);
    for (const auto &[name, state] :
         {std::pair{QStringLiteral("Waiting.txt"), PathStateTemporaryPlaceholder},
          std::pair{QStringLiteral("Elsewhere.txt"), PathStatePermanentPlaceholder}}) {
        const QString path = m_kelvora->documentsPath() + QLatin1Char('/') + name;
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        ShadowMetadata *record = store->shadowMetadataForLocalPath(path, true);
        QVERIFY(record);
        record->setLastSyncName(name);
        record->setPathState(state);
    }
}

// A folder of the user's with two documents.
void FolderListJourney::makeNotes() {
    const QString notes = m_kelvora->documentsPath() + QStringLiteral("/Notes");
    QVERIFY(QDir().mkpath(notes));
    for (const auto &[name, text] :
         {std::pair{QStringLiteral("Plan.txt"), QByteArray("Groceries, then the errands.\n")},
          std::pair{QStringLiteral("Old.txt"), QByteArray("Nothing worth keeping.\n")}}) {
        QFile file(notes + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    }
}

QAccessibleInterface *FolderListJourney::toolbarButton(const QString &name) const {
    QAccessibleInterface *newFolder =
        m_kelvora->find(QAccessible::Button, QStringLiteral("New folder"));
    return newFolder ? RunningKelvora::findInside(newFolder->parent(), QAccessible::Button, name)
                     : nullptr;
}

void FolderListJourney::cleanup() {
    m_kelvora.reset();
}

bool FolderListJourney::menuShown() const {
    return m_kelvora->find(QAccessible::MenuItem, QStringLiteral("Sync This Folder")) != nullptr;
}

void FolderListJourney::aClickOutsideTheMenuClosesItAndTheWindowAnswers() {
    RunningKelvora &kelvora = *m_kelvora;
    platform::Window *window = kelvora.window();
    const QString hello = editorText(kelvora);
    QVERIFY(hello.startsWith(QStringLiteral("Hello, and welcome")));
    // The keyboard is in the folder list (the open document's row keeps it open).
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Hello")));
    QWidget *list = RunningKelvora::widgetOf(folderList(kelvora));
    QVERIFY(list);
    QTRY_VERIFY(list->isAncestorOf(RunningKelvora::focusWidget()) ||
                list == RunningKelvora::focusWidget());

    QVERIFY2(kelvora.click(folderMenuButton(kelvora)), qPrintable(kelvora.describe()));
    QList<QRect> rowPlaces;
    for (const QString &name : FolderMenuRows) {
        QAccessibleInterface *row = kelvora.waitForControl(QAccessible::MenuItem, name);
        QVERIFY2(row, qPrintable(name + QLatin1Char('\n') + kelvora.describe()));
        rowPlaces.append(row->rect().translated(-onScreen(window).topLeft()));
    }
    // The whole menu is in the window, its panel's border too, and each row's text stays
    // inside its row: nothing is drawn along a row's top and bottom edges.
    QAccessibleInterface *menu =
        kelvora.find(QAccessible::MenuItem, FolderMenuRows.first())->parent();
    const QRect panel =
        menu->rect().translated(-onScreen(window).topLeft()).adjusted(-10, -10, 10, 10);
    QVERIFY2(window->rect().contains(panel), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(panel.x())
                                                            .arg(panel.y())
                                                            .arg(panel.width())
                                                            .arg(panel.height())));
    const QImage menuShot = kelvora.screenshot(QStringLiteral("journey2-folder-title-menu"));
    const QColor paper = window->palette().color(QPalette::Window);
    for (qsizetype index = 0; index < rowPlaces.size(); ++index) {
        const QRect row = rowPlaces[index];
        QVERIFY2(RunningKelvora::inkPixels(menuShot, row.adjusted(12, 3, -12, -3), paper) > 50,
                 qPrintable(FolderMenuRows[index]));
        QCOMPARE(RunningKelvora::inkPixels(
                     menuShot, QRect(row.left() + 12, row.top(), row.width() - 24, 2), paper),
                 0);
        QCOMPARE(
            RunningKelvora::inkPixels(
                menuShot, QRect(row.left() + 12, row.bottom() - 1, row.width() - 24, 2), paper),
            0);
    }

    // A click on the editor's text closes the menu and gives the text the keyboard, as a click
    // on it does, but no new caret place.
    QAccessibleInterface *text =
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
    auto *surface = qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(text));
    QVERIFY(surface);
    const int caret = surface->textCursor().position();
    QVERIFY(kelvora.click(text));
    QTRY_VERIFY(!menuShown());
    QCOMPARE(editorText(kelvora), hello);
    QTRY_VERIFY(surface->hasFocus());
    QCOMPARE(surface->textCursor().position(), caret);

    // The window answers the next click: the other sample opens.
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
    const QString tips = readText(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt"));
    QVERIFY(!tips.isEmpty());
    QTRY_COMPARE(editorText(kelvora), tips);

    // A second menu opens, and Escape closes it.
    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QTRY_VERIFY(menuShown());
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(!menuShown());
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Hello")));
    QTRY_COMPARE(editorText(kelvora), hello);
    kelvora.screenshot(QStringLiteral("journey2-after-menus"));
}

void FolderListJourney::aPlaceholderRowShowsItsAlertAndOpensNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("waiting for its download") << QStringLiteral("Waiting");
    QTest::newRow("of a type not synced") << QStringLiteral("Elsewhere");
}

void FolderListJourney::aPlaceholderRowShowsItsAlertAndOpensNothing() {
    QFETCH(QString, name);
    RunningKelvora &kelvora = *m_kelvora;
    const QString hello = editorText(kelvora);
    QTRY_VERIFY(folderRow(kelvora, name));
    QVERIFY(clickFolderRow(kelvora, name));

    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    QWidget *panel = RunningKelvora::widgetOf(ok)->parentWidget()->parentWidget();
    QStringList shown;
    for (const QLabel *label : panel->findChildren<QLabel *>())
        shown.append(label->text());
    QCOMPARE(shown, QStringList{QStringLiteral("“%1.txt” is downloading from Dropbox and can't be "
                                               "opened until the download is complete.")
                                    .arg(name)});
    kelvora.screenshot(QStringLiteral("journey2-placeholder-") + name.toLower());
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
    // Nothing opened: the editor still shows the document it showed, and the window answers.
    QCOMPARE(editorText(kelvora), hello);
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
    QTRY_COMPARE(editorText(kelvora),
                 readText(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt")));
}

void FolderListJourney::everyToolbarButtonOpensWhatItNames_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("focused");
    QTest::newRow("Settings") << QStringLiteral("Settings") << int(QAccessible::ListItem)
                              << QStringLiteral("Fonts & Colors") << false;
    QTest::newRow("Search") << QStringLiteral("Search Folder") << int(QAccessible::EditableText)
                            << QStringLiteral("Search Folder") << true;
    QTest::newRow("New folder") << QStringLiteral("New folder") << int(QAccessible::EditableText)
                                << QStringLiteral("Folder title") << true;
    QTest::newRow("New document") << QStringLiteral("New document")
                                  << int(QAccessible::EditableText)
                                  << QStringLiteral("Document title") << true;
}

// Each button of the folder list's toolbar opens what its name says, with the keyboard where
// the user goes on typing.
void FolderListJourney::everyToolbarButtonOpensWhatItNames() {
    QFETCH(QString, button);
    QFETCH(int, role);
    QFETCH(QString, shown);
    QFETCH(bool, focused);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.click(toolbarButton(button)), qPrintable(kelvora.describe()));
    QAccessibleInterface *control = waitForOpened(kelvora, QAccessible::Role(role), shown, focused);
    QVERIFY2(control, qPrintable(kelvora.describe()));
    if (focused) {
        auto *field = qobject_cast<QLineEdit *>(RunningKelvora::widgetOf(control));
        QVERIFY(field);
        QCOMPARE(field->selectedText(), field->text());
    }
    // What it opened is on screen, in ink.
    platform::Window *window = kelvora.window();
    const QRect place = control->rect().translated(-window->mapToGlobal(QPoint(0, 0)));
    const QImage shot =
        kelvora.screenshot(QStringLiteral("journey2-toolbar-") +
                           button.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(RunningKelvora::inkPixels(shot, place, paperOf(window)) > 50);
}

void FolderListJourney::eachTitleMenuRowDoesWhatItSays_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("focused");
    QTest::newRow("Rename") << QStringLiteral("Rename") << int(QAccessible::EditableText)
                            << QStringLiteral("Folder title") << true;
    QTest::newRow("Import From Cloud Storage")
        << QStringLiteral("Import From Cloud Storage") << int(QAccessible::EditableText)
        << QStringLiteral("File name:") << true;
    // Not linked: the sync says so, and offers to cancel.
    QTest::newRow("Sync All Now") << QStringLiteral("Sync All Now") << int(QAccessible::StaticText)
                                  << QStringLiteral("Dropbox isn't linked") << false;
    // Not linked: a folder is not synced, and nothing else happens.
    QTest::newRow("Sync This Folder")
        << QStringLiteral("Sync This Folder") << int(QAccessible::StaticText) << QString() << false;
}

// Each row of the folder's title menu closes the menu and opens what it names.
void FolderListJourney::eachTitleMenuRowDoesWhatItSays() {
    QFETCH(QString, row);
    QFETCH(int, role);
    QFETCH(QString, shown);
    QFETCH(bool, focused);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, row)));
    QTRY_VERIFY(!menuShown());
    if (shown.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(platform::Alert::visibleAlerts().isEmpty());
        QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
        QTRY_COMPARE(editorText(kelvora),
                     readText(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt")));
        return;
    }
    QVERIFY2(waitForOpened(kelvora, QAccessible::Role(role), shown, focused),
             qPrintable(kelvora.describe()));
}

// A file of the user's outside Kelvora, in the sandbox's Downloads, written with contents.
QString downloaded(RunningKelvora &kelvora, const QString &name, const QByteArray &contents) {
    const QString path = kelvora.sandbox().path() + QStringLiteral("/Downloads/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return path;
}

// A document picked from elsewhere is copied into the folder and listed.
void FolderListJourney::importFromCloudStorageListsTheDocument() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString elsewhere =
        downloaded(kelvora, QStringLiteral("Recipe.txt"), "Flour, water, salt.\n");
    QVERIFY(!elsewhere.isEmpty());
    QVERIFY2(importThroughThePicker(kelvora, elsewhere), qPrintable(kelvora.describe()));
    QTRY_VERIFY(folderRowNames(kelvora).contains(QStringLiteral("Recipe")));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("File name:")));
    QCOMPARE(readText(kelvora.documentsPath() + QStringLiteral("/Recipe.txt")),
             QStringLiteral("Flour, water, salt.\n"));
    QVERIFY(QFileInfo::exists(elsewhere));
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Recipe")));
    QTRY_COMPARE(editorText(kelvora), QStringLiteral("Flour, water, salt.\n"));
}

// A pipe picked for import (named as a document) is refused at once, saying what it is: nothing is
// listed or written, and the window goes on working. Read as a file, a pipe with no writer would
// hold the window for good.
void FolderListJourney::aPipePickedForImportIsRefusedAtOnce() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString pipe = kelvora.sandbox().path() + QStringLiteral("/Downloads/Recipe.txt");
    QVERIFY(QDir().mkpath(QFileInfo(pipe).path()));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QStringList listed = folderRowNames(kelvora);
    const QStringList documents = QDir(kelvora.documentsPath()).entryList(QDir::AllEntries);
    {
        const Watchdog refusedAtOnce(30000, "the import waits on a pipe");
        QVERIFY2(importThroughThePicker(kelvora, pipe), qPrintable(kelvora.describe()));
        QAccessibleInterface *ok =
            kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
        QVERIFY2(ok, qPrintable(kelvora.describe()));
        const QStringList shown = alertShownWhole(ok);
        QVERIFY2(shown.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("“Recipe.txt” is not a regular file but a pipe")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(kelvora.click(ok));
    }
    QCOMPARE(QDir(kelvora.documentsPath()).entryList(QDir::AllEntries), documents);
    QCOMPARE(folderRowNames(kelvora), listed);
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Tips & Tricks")));
    QTRY_VERIFY(editorText(kelvora).contains(QStringLiteral("Tips")));
}

void FolderListJourney::aNameClashAsksWithEveryButtonWhole_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Replace") << QStringLiteral("Replace");
    QTest::newRow("Keep Both") << QStringLiteral("Keep Both");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
}

// A document imported under a name the folder already holds: the alert asks what to do with its
// three buttons one above the other, each whole inside the alert, and each does what it says.
void FolderListJourney::aNameClashAsksWithEveryButtonWhole() {
    QFETCH(QString, button);
    RunningKelvora &kelvora = *m_kelvora;
    const OwnTrash trash(kelvora.sandbox());
    const QString hello = kelvora.documentsPath() + QStringLiteral("/Hello.txt");
    const QString helloText = readText(hello);
    const QString elsewhere =
        downloaded(kelvora, QStringLiteral("Hello.txt"), "Hello from elsewhere.\n");
    QVERIFY(!elsewhere.isEmpty());
    const auto documents = [&kelvora] {
        return QDir(kelvora.documentsPath()).entryList(QDir::Files, QDir::Name);
    };
    const QStringList before = documents();
    // The user narrows the window (to a column beside another program's): the three buttons no
    // longer fit side by side in the alert.
    kelvora.window()->resize(300, kelvora.window()->height());

    QVERIFY2(importThroughThePicker(kelvora, elsewhere), qPrintable(kelvora.describe()));
    QAccessibleInterface *pressed = kelvora.waitForControl(QAccessible::Button, button);
    QVERIFY2(pressed, qPrintable(kelvora.describe()));
    QCOMPARE(alertShownWhole(pressed),
             (QStringList{QStringLiteral("Hello.txt already exist"),
                          QStringLiteral("A file with the same name already exists in this "
                                         "folder of Kelvora. Do you want to overwrite the "
                                         "existing file or want to keep both?")}));
    // One above the other, in the order given, each inside the panel.
    QWidget *panel = alertPanel(pressed);
    const QRect inPanel = RunningKelvora::placeInWindow(panel, panel->rect());
    QRect previous;
    const QImage shot = kelvora.screenshot(QStringLiteral("journey2-import-name-clash"));
    for (const QString &title :
         {QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Cancel")}) {
        QWidget *each = RunningKelvora::widgetOf(kelvora.find(QAccessible::Button, title));
        QVERIFY2(each, qPrintable(title));
        const QRect place = RunningKelvora::placeInWindow(each, each->rect());
        QVERIFY2(inPanel.contains(place), qPrintable(title));
        if (!previous.isNull())
            QVERIFY2(place.top() >= previous.bottom(), qPrintable(title));
        previous = place;
        QVERIFY2(inkIn(shot, each) > 20, qPrintable(title));
    }

    // The keyboard starts on the choice that keeps everything.
    auto *focused = qobject_cast<QPushButton *>(RunningKelvora::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->text(), QStringLiteral("Cancel"));
    QVERIFY(kelvora.click(pressed));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, button));
    const QString imported = QStringLiteral("Hello from elsewhere.\n");
    if (button == QStringLiteral("Replace")) {
        QTRY_COMPARE(readText(hello), imported);
        QTRY_COMPARE(editorText(kelvora), imported);
        QCOMPARE(documents(), before);
        // The replaced document waits in the desktop's trash.
        QCOMPARE(readText(kelvora.sandbox().trashPath() + QStringLiteral("/files/Hello.txt")),
                 helloText);
    } else if (button == QStringLiteral("Keep Both")) {
        QTRY_COMPARE(documents().size(), before.size() + 1);
        QStringList added = documents();
        for (const QString &name : before)
            added.removeOne(name);
        QCOMPARE(readText(kelvora.documentsPath() + QLatin1Char('/') + added.value(0)), imported);
        QTRY_COMPARE(editorText(kelvora), imported);
        QCOMPARE(readText(hello), helloText);
    } else {
        QTest::qWait(200);
        QCOMPARE(readText(hello), helloText);
        QCOMPARE(documents(), before);
    }
    // The picked file stays where it was.
    QCOMPARE(readText(elsewhere), imported);
}

// Renaming the folder by its title renames it on disk and keeps its list; a row's own menu
// moves its document to the desktop's trash, or, where the trash cannot take it, asks before it
// deletes it for good.
void FolderListJourney::renameByTheTitleDeleteByTheRowsMenu() {
    RunningKelvora &kelvora = *m_kelvora;
    const TrashInSandbox desktop(kelvora.sandbox().path());
    const QString trash = desktop.trash;
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Notes")));
    const QStringList notes{QStringLiteral("Old"), QStringLiteral("Plan")};
    QTRY_COMPARE(folderRowNames(kelvora), notes);

    QVERIFY(kelvora.click(folderMenuButton(kelvora)));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"))));
    QLineEdit *title = nullptr;
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(), QStringLiteral("Folder title"));
    QCOMPARE(title->selectedText(), QStringLiteral("Notes"));
    kelvora.type(QStringLiteral("Drafts\n"));
    const QString drafts = kelvora.documentsPath() + QStringLiteral("/Drafts");
    QTRY_VERIFY(QFileInfo(drafts + QStringLiteral("/Plan.txt")).isFile());
    QVERIFY(!QFileInfo::exists(kelvora.documentsPath() + QStringLiteral("/Notes")));
    QCOMPARE(title->text(), QStringLiteral("Drafts"));
    QTRY_COMPARE(folderRowNames(kelvora), notes);

    // The row's own menu (a right click) offers Delete; the document goes to the trash, with
    // what the file manager needs to put it back, and its row goes.
    const auto chooseDelete = [&kelvora](const QString &row) {
        return kelvora.click(folderRow(kelvora, row), Qt::RightButton) &&
               kelvora.click(
                   kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Delete")));
    };
    QVERIFY2(chooseDelete(QStringLiteral("Old")), qPrintable(kelvora.describe()));
    QTRY_COMPARE(folderRowNames(kelvora), QStringList{QStringLiteral("Plan")});
    QVERIFY(!QFileInfo::exists(drafts + QStringLiteral("/Old.txt")));
    QCOMPARE(readText(trash + QStringLiteral("/files/Old.txt")),
             QStringLiteral("Nothing worth keeping.\n"));
    const QRegularExpression origin(QStringLiteral("^Path=/.*/Drafts/Old\\.txt$"),
                                    QRegularExpression::MultilineOption);
    QVERIFY(origin.match(readText(trash + QStringLiteral("/info/Old.txt.trashinfo"))).hasMatch());
    QCOMPARE(readText(drafts + QStringLiteral("/Plan.txt")),
             QStringLiteral("Groceries, then the errands.\n"));

    // On screen: the new name in the title, one row, blank paper below it.
    QWidget *list = RunningKelvora::widgetOf(folderList(kelvora));
    QVERIFY(list);
    const QRect plan = folderRow(kelvora, QStringLiteral("Plan"))->rect();
    const QPoint rowTop = list->mapFromGlobal(plan.topLeft());
    const QImage shot = kelvora.screenshot(QStringLiteral("journey2-renamed-and-deleted"));
    QVERIFY(inkIn(shot, title) > 100);
    QVERIFY(inkIn(shot, list, QRect(rowTop, plan.size()).adjusted(0, 4, 0, -4)) > 100);
    QCOMPARE(inkIn(shot, list,
                   QRect(rowTop.x(), rowTop.y() + plan.height() + 4, plan.width(), plan.height())),
             0);

    // A trash that cannot take the document: Delete asks first, Cancel keeps it, Delete deletes
    // it for good.
    QVERIFY(QDir(trash + QStringLiteral("/files")).removeRecursively());
    QFile blocking(trash + QStringLiteral("/files"));
    QVERIFY(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    for (const QString &answer : {QStringLiteral("Cancel"), QStringLiteral("Delete")}) {
        QVERIFY2(chooseDelete(QStringLiteral("Plan")), qPrintable(kelvora.describe()));
        QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
        platform::Alert *alert = platform::Alert::visibleAlerts().constFirst();
        QCOMPARE(alert->alertTitle(), QStringLiteral("Delete “Plan.txt” for good?"));
        QCOMPARE(alert->actionTitles(),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
        // The keyboard starts on Cancel: Return keeps the document.
        auto *focused = qobject_cast<QPushButton *>(RunningKelvora::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->text(), QStringLiteral("Cancel"));
        if (answer == QLatin1String("Cancel"))
            kelvora.press(Qt::Key_Return);
        else
            QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, answer)));
        QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
        if (answer == QLatin1String("Cancel"))
            QVERIFY(QFileInfo::exists(drafts + QStringLiteral("/Plan.txt")));
    }
    QTRY_VERIFY(folderRowNames(kelvora).isEmpty());
    QVERIFY(!QFileInfo::exists(drafts + QStringLiteral("/Plan.txt")));
}

// The search field of the toolbar lists the documents whose name or text holds the words,
// those of subfolders too; clearing it lists the folder again.
void FolderListJourney::searchByNameAndByContent() {
    RunningKelvora &kelvora = *m_kelvora;
    const QStringList all = folderRowNames(kelvora);
    QVERIFY(all.contains(QStringLiteral("Notes")));
    QVERIFY(kelvora.click(toolbarButton(QStringLiteral("Search Folder"))));
    QAccessibleInterface *field =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Search Folder"));
    QVERIFY(field);
    QTRY_COMPARE(RunningKelvora::focusWidget(), RunningKelvora::widgetOf(field));

    const struct {
        QString typed;
        QStringList listed;
    } searches[] = {
        {QStringLiteral("tricks"), {QStringLiteral("Tips & Tricks")}}, // a name
        {QStringLiteral("errands"), {QStringLiteral("Plan")}},         // a subfolder's text
        {QStringLiteral("quiet place"), {QStringLiteral("Hello")}},    // words of a text
        {QStringLiteral("zebra crossing"), {}},                        // nowhere
    };
    for (const auto &search : searches) {
        auto *line = qobject_cast<QLineEdit *>(RunningKelvora::widgetOf(field));
        line->selectAll();
        kelvora.type(search.typed);
        QTRY_COMPARE(folderRowNames(kelvora), search.listed);
    }
    QVERIFY(kelvora.click(
        RunningKelvora::findInside(field, QAccessible::Button, QStringLiteral("Clear"))));
    QTRY_COMPARE(folderRowNames(kelvora), all);
}

void FolderListJourney::aNameThatIsNotUtf8OpensOrDeletesItsOwnFile_data() {
    QTest::addColumn<QByteArray>("name");  // as the file system holds it
    QTest::addColumn<QString>("textName"); // the name it is given to be opened or deleted
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("deleted"); // its row's menu deletes it, rather than a click opening it
    const QList<std::tuple<const char *, QByteArray, QString>> names{
        {"Latin-1", QByteArray("caf\xe9.txt"), QStringLiteral("caf\u00e9.txt")},
        {"a lone continuation byte", QByteArray("\x80note.txt"), QStringLiteral("\u20acnote.txt")}};
    for (const auto &[kind, name, textName] : names) {
        QTest::addRow("%s, the folder's row", kind) << name << textName << false << false;
        QTest::addRow("%s, a search hit", kind) << name << textName << true << false;
    }
    QTest::newRow("Latin-1, the folder's row, deleted")
        << QByteArray("caf\xe9.txt") << QStringLiteral("caf\u00e9.txt") << false << true;
    QTest::newRow("a lone continuation byte, a search hit, deleted")
        << QByteArray("\x80note.txt") << QStringLiteral("\u20acnote.txt") << true << true;
}

// A document whose name is not UTF-8 (written on a system in another encoding) lies beside one
// whose UTF-8 name is what the first decodes to. Each row, listed or found, opens or deletes its
// own file: the UTF-8 one at once, the other once it has a name Kelvora can use, which it asks to
// give it.
void FolderListJourney::aNameThatIsNotUtf8OpensOrDeletesItsOwnFile() {
    QFETCH(QByteArray, name);
    QFETCH(QString, textName);
    QFETCH(bool, searched);
    QFETCH(bool, deleted);
    RunningKelvora &kelvora = *m_kelvora;
    const TrashInSandbox desktop(kelvora.sandbox().path());
    const QString notes = kelvora.documentsPath() + QStringLiteral("/Notes");
    const QString decoded = QFile::decodeName(name);
    const QByteArray twin = QFile::encodeName(notes + QLatin1Char('/') + decoded);
    const QByteArray path = QFile::encodeName(notes) + '/' + name;
    QVERIFY(twin != path);
    for (const auto &[at, text] : {std::pair{twin, QByteArray("The twin's own words.\n")},
                                   std::pair{path, QByteArray("Words of another system.\n")}}) {
        const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(fd);
    }
    // Removed by its bytes when the rename did not happen: the sandbox's removal decodes names.
    const auto removeOdd = qScopeGuard([&path] { ::unlink(path.constData()); });
    const QString twinRow = QFileInfo(decoded).completeBaseName();
    const QString row = twinRow + QStringLiteral(" (invalid encoding)");
    QVERIFY(clickFolderRow(kelvora, QStringLiteral("Notes")));
    QTRY_VERIFY(folderRowNames(kelvora).contains(row));
    QVERIFY(folderRowNames(kelvora).contains(twinRow));
    if (searched) {
        QVERIFY(kelvora.click(toolbarButton(QStringLiteral("Search Folder"))));
        QVERIFY(kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Search Folder")));
        kelvora.type(QStringLiteral("words"));
        QTRY_COMPARE(folderRowNames(kelvora).size(), 2);
        QVERIFY(folderRowNames(kelvora).contains(row));
    }

    if (deleted) {
        // Its menu's Delete asks first to give it a name Kelvora can use; until that is answered,
        // nothing is renamed.
        QVERIFY(clickFolderRow(kelvora, row, Qt::RightButton));
        QVERIFY(
            kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Delete"))));
        QAccessibleInterface *rename =
            kelvora.waitForControl(QAccessible::Button, QStringLiteral("Rename"));
        QVERIFY2(rename, qPrintable(kelvora.describe()));
        const QString shown = alertShownWhole(rename).join(u' ');
        QVERIFY2(shown.contains(QStringLiteral("“%1” to delete it here").arg(textName)),
                 qPrintable(shown));
        QCOMPARE(::access(path.constData(), F_OK), 0);
        QVERIFY(kelvora.click(rename));
        // Renamed, its row's menu moves it, and only it, to the trash.
        const QString renamedRow = QFileInfo(textName).completeBaseName();
        QTRY_VERIFY(folderRowNames(kelvora).contains(renamedRow));
        QVERIFY(::access(path.constData(), F_OK) != 0);
        QVERIFY(clickFolderRow(kelvora, renamedRow, Qt::RightButton));
        QVERIFY(
            kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Delete"))));
        QTRY_VERIFY(!folderRowNames(kelvora).contains(renamedRow));
        QVERIFY(!QFileInfo::exists(notes + QLatin1Char('/') + textName));
        QCOMPARE(readText(desktop.trash + QStringLiteral("/files/") + textName),
                 QStringLiteral("Words of another system.\n"));
        QCOMPARE(readText(QFile::decodeName(twin)), QStringLiteral("The twin's own words.\n"));
        QVERIFY(folderRowNames(kelvora).contains(twinRow));
        return;
    }
    QVERIFY(clickFolderRow(kelvora, twinRow));
    QTRY_COMPARE(editorText(kelvora), QStringLiteral("The twin's own words.\n"));
    // The text itself, read while the alert covers it (and a screen reader no longer finds it).
    QWidget *text = RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QVERIFY(clickFolderRow(kelvora, row));
    QAccessibleInterface *rename =
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("Rename and Open"));
    QVERIFY2(rename, qPrintable(kelvora.describe()));
    const QStringList shown = alertShownWhole(rename);
    QVERIFY2(shown.join(u' ').contains(QStringLiteral("not valid UTF-8")),
             qPrintable(shown.join(u'|')));
    QVERIFY2(shown.join(u' ').contains(textName), qPrintable(shown.join(u'|')));
    // Until it is answered, nothing is renamed or opened.
    QCOMPARE(textOf(text), QStringLiteral("The twin's own words.\n"));
    QVERIFY(QFile::exists(QFile::decodeName(twin)));
    QVERIFY(kelvora.click(rename));
    QTRY_COMPARE(editorText(kelvora), QStringLiteral("Words of another system.\n"));
    QCOMPARE(readText(notes + QLatin1Char('/') + textName),
             QStringLiteral("Words of another system.\n"));
    QCOMPARE(readText(QFile::decodeName(twin)), QStringLiteral("The twin's own words.\n"));
    QVERIFY(::access(path.constData(), F_OK) != 0);
}

QTEST_MAIN(FolderListJourney)
#include "tst_folderlist.moc"
