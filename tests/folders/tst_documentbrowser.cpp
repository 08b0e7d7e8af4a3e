// Documents outside the Documents folder: the outside document on disk, the document browser
// screen, presenting documents in a running application with its editor, and the import into a
// folder; with screenshots of the browser.

#include "ScreenPixels.h"
#include "TestSandbox.h"
#include "app/ApplicationWiring.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "folders/FolderServices.h"
#include "folders/FolderViewController.h"
#include "folders/browser/CloudImport.h"
#include "folders/browser/Document.h"
#include "folders/browser/DocumentBrowserViewController.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/documents/DocumentBrowserView.h"
#include "platform/ui/documents/DocumentPickerViewController.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/views/ViewSettings.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Opens document and waits for the answer.
bool openAndWait(Document &document) {
    bool answered = false;
    bool opened = false;
    document.open([&](bool success) {
        answered = true;
        opened = success;
    });
    return QTest::qWaitFor([&]() { return answered; }, 5000) && opened;
}

bool saveAndWait(Document &document) {
    bool answered = false;
    bool saved = false;
    document.save([&](bool success) {
        answered = true;
        saved = success;
    });
    return QTest::qWaitFor([&]() { return answered; }, 5000) && saved;
}

QString documents() {
    return QDir::cleanPath(platform::Sandbox::documentsPath());
}

// The application as it runs on the desktop: window scenes, the whole program wired in.
struct RunningApp {
    explicit RunningApp(const QByteArray &device) {
        qputenv("KELVORA_DEVICE", device);
        shell::ShellServices::shared().clear();
        ApplicationWiring::install();
        application = std::make_unique<platform::Application>();
        application->setSupportsScenes(true);
        delegate = std::make_unique<shell::ApplicationController>();
        application->setDelegate(delegate.get());
        application->launch();
    }
    ~RunningApp() {
        for (platform::Alert *alert : platform::Alert::visibleAlerts())
            alert->pressButton(alert->actionTitles().value(0));
        application->terminate();
        delegate.reset();
        application.reset();
        shell::ShellServices::shared().clear();
        FolderServices::shared().makeOutsideDocumentEditor = nullptr;
        FolderServices::shared().pathController = nullptr;
        shell::ViewSettings::install(nullptr);
        qunsetenv("KELVORA_DEVICE");
    }

    shell::SceneController *scene() const {
        platform::WindowScene *scene = application->connectedScenes().value(0);
        return scene ? dynamic_cast<shell::SceneController *>(scene->delegate()) : nullptr;
    }
    platform::Window *window() const { return scene() ? scene()->window() : nullptr; }
    // The screen the window shows at its root.
    DocumentBrowserViewController *browser() const {
        return window()
                   ? qobject_cast<DocumentBrowserViewController *>(window()->rootViewController())
                   : nullptr;
    }
    shell::ApplicationViewController *root() const {
        return scene() ? scene()->applicationViewController() : nullptr;
    }
    // Leaves the browser for the folder lists, as the Back button's opposite.
    shell::ApplicationViewController *showFolders() const {
        window()->setRootViewController(root());
        return root();
    }
    editor::FileViewController *editorIn(shell::BrowserViewController *pane) const {
        return pane ? qobject_cast<editor::FileViewController *>(pane->currentItemViewController())
                    : nullptr;
    }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<shell::ApplicationController> delegate;
};

} // namespace

class DocumentBrowserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outsideDocumentStoresUtf8Exactly_data();
    void outsideDocumentStoresUtf8Exactly();
    void outsideDocumentNeverOverwritesWhatItCouldNotRead();
    void outsideDocumentTakesInChangesMadeElsewhere();
    void newDocumentIsAnEmptyDatedFile_data();
    void newDocumentIsAnEmptyDatedFile();
    void localDocumentsAreThoseBelowDocuments_data();
    void localDocumentsAreThoseBelowDocuments();
    void browserScreenFollowsItsSettings_data();
    void browserScreenFollowsItsSettings();
    void browserListsFoldersAndTextDocuments();
    void newWindowActionOnTabletsOnly_data();
    void newWindowActionOnTabletsOnly();
    void windowsStartOnTheBrowser();
    void outsideDocumentIsEditedAndClosedWithDone();
    void outsideDocumentThatIsNotUtf8ShowsAnErrorAndStaysUntouched();
    void outsideEditsThatDoNotMeetKeepBothVersions();
    void outsideDocumentBelowVersion13();
    void newOutsideDocumentOpensNoEditor();
    void openInANewWindow();
    void localDocumentOpensInTheFolderLists();
    void importIntoTheOpenFolder_data();
    void importIntoTheOpenFolder();
    void screenshots();
};

void DocumentBrowserTest::outsideDocumentStoresUtf8Exactly_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("empty file") << QByteArray() << QString("") << QString("x") << QByteArray("x");
    QTest::newRow("abc") << QByteArray("abc") << QString("abc") << QString("abc")
                         << QByteArray("abc");
    QTest::newRow("no newline added, no mark")
        << QByteArray("caf\xc3\xa9\r\n") << QStringLiteral("caf\u00e9\r\n")
        << QStringLiteral("caf\u00e9 \U0001F600") << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80");
}

void DocumentBrowserTest::outsideDocumentStoresUtf8Exactly() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QFETCH(QString, edited);
    QFETCH(QByteArray, saved);
    TestSandbox sandbox;
    const QString path = sandbox.writeFile("Elsewhere/Note.txt", stored);
    Document document(QUrl::fromLocalFile(path));
    QVERIFY(document.text().isNull());
    QVERIFY(openAndWait(document));
    QCOMPARE(document.text(), text);
    QVERIFY(!document.text().isNull());
    document.setText(edited);
    document.updateChangeCount(platform::Document::ChangeKind::Done);
    QVERIFY(saveAndWait(document));
    QCOMPARE(readBytes(path), saved);
    QVERIFY(!document.hasUnsavedChanges());
}

void DocumentBrowserTest::outsideDocumentNeverOverwritesWhatItCouldNotRead() {
    TestSandbox sandbox;
    // Latin-1: not valid UTF-8.
    const QByteArray latin1("Gr\xfc\xdf Gott");
    const QString path = sandbox.writeFile("Elsewhere/Latin.txt", latin1);
    Document unreadable(QUrl::fromLocalFile(path));
    QVERIFY(!openAndWait(unreadable));
    QVERIFY(unreadable.text().isNull());
    QVERIFY(unreadable.lastError().description().contains("UTF-8"));
    unreadable.setText("replacement");
    unreadable.updateChangeCount(platform::Document::ChangeKind::Done);
    QVERIFY(!saveAndWait(unreadable));
    QCOMPARE(readBytes(path), latin1);

    // Text without a UTF-8 form never empties the file.
    const QString good = sandbox.writeFile("Elsewhere/Good.txt", "kept");
    Document document(QUrl::fromLocalFile(good));
    QVERIFY(openAndWait(document));
    document.setText(QString(QChar(0xD800)) + "x");
    document.updateChangeCount(platform::Document::ChangeKind::Done);
    QVERIFY(!saveAndWait(document));
    QCOMPARE(readBytes(good), QByteArray("kept"));
    QVERIFY(!document.lastError().description().isEmpty());

    // A file that disappeared while open is written anew rather than lost.
    QVERIFY(QFile::remove(good));
    document.setText("back");
    document.updateChangeCount(platform::Document::ChangeKind::Done);
    QVERIFY(saveAndWait(document));
    QCOMPARE(readBytes(good), QByteArray("back"));
}

void DocumentBrowserTest::outsideDocumentTakesInChangesMadeElsewhere() {
    TestSandbox sandbox;
    const QString path = sandbox.writeFile("Elsewhere/Shared.txt", "one");
    Document document(QUrl::fromLocalFile(path));
    QVERIFY(openAndWait(document));
    QSignalSpy changed(&document, &platform::Document::presentedItemDidChange);
    const QDateTime opened = QFileInfo(path).lastModified();
    QVERIFY(writeBytes(path, "two, from elsewhere"));
    // Written a few seconds later, as another program would.
    {
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(opened.addSecs(5), QFileDevice::FileModificationTime));
    }
    document.setText("mine");
    document.updateChangeCount(platform::Document::ChangeKind::Done);
    // The change made elsewhere is not saved over.
    QVERIFY(!saveAndWait(document));
    QCOMPARE(readBytes(path), QByteArray("two, from elsewhere"));
    QTRY_VERIFY(changed.count() >= 1);
    // Opening again takes it in; then saving works.
    QVERIFY(openAndWait(document));
    QCOMPARE(document.text(), QString("two, from elsewhere"));
    document.setText("two, from elsewhere, and mine");
    document.updateChangeCount(platform::Document::ChangeKind::Done);
    QVERIFY(saveAndWait(document));
    QCOMPARE(readBytes(path), QByteArray("two, from elsewhere, and mine"));
}

void DocumentBrowserTest::newDocumentIsAnEmptyDatedFile_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("md") << "md"
                        << "md";
    QTest::newRow("txt") << "txt"
                         << "txt";
    QTest::newRow("path in the setting") << "../../evil"
                                         << "txt";
}

void DocumentBrowserTest::newDocumentIsAnEmptyDatedFile() {
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    TestSandbox sandbox;
    platform::UserDefaults::standard().setString(shell::TextFileDefaultExtensionDefaultsAKey,
                                                 extension);
    std::unique_ptr<Document> created;
    Document::createDocumentWithCompletionBlock(
        [&](Document *document) { created.reset(document); });
    QVERIFY(!created);
    QTRY_VERIFY(created);
    const QFileInfo file(created->localPath());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}\\.") + expected + "$")
                .match(file.fileName())
                .hasMatch());
    QCOMPARE(QDir::cleanPath(file.absolutePath()),
             QDir::cleanPath(platform::Sandbox::temporaryPath()));
    QVERIFY(file.exists());
    QCOMPARE(file.size(), 0);
    QVERIFY(!created->isOpen());
}

void DocumentBrowserTest::localDocumentsAreThoseBelowDocuments_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("local");
    QTest::newRow("file in Documents") << "DOCS/Note.txt" << true;
    QTest::newRow("two folders deep") << "DOCS/A/B/Deep.txt" << true;
    QTest::newRow("hidden folder") << "DOCS/.hidden/Note.txt" << true;
    QTest::newRow("Documents itself") << "DOCS" << false;
    QTest::newRow("missing file") << "DOCS/Missing.txt" << false;
    QTest::newRow("outside") << "HOME/Elsewhere/Note.txt" << false;
    QTest::newRow("name with the same start") << "DOCS2/Note.txt" << false;
    QTest::newRow("climbing out") << "DOCS/A/../../Elsewhere/Note.txt" << false;
    QTest::newRow("link into Documents") << "HOME/Link.txt" << true;
    QTest::newRow("link out of Documents") << "DOCS/LinkOut.txt" << false;
}

void DocumentBrowserTest::localDocumentsAreThoseBelowDocuments() {
    QFETCH(QString, path);
    QFETCH(bool, local);
    TestSandbox sandbox;
    const QString docs = documents();
    for (const QString &file :
         {docs + "/Note.txt", docs + "/A/B/Deep.txt", docs + "/.hidden/Note.txt",
          docs + "2/Note.txt", sandbox.path() + "/Elsewhere/Note.txt"})
        QVERIFY(writeBytes(file, "x"));
    QVERIFY(QFile::link(docs + "/Note.txt", sandbox.path() + "/Link.txt"));
    QVERIFY(QFile::link(sandbox.path() + "/Elsewhere/Note.txt", docs + "/LinkOut.txt"));
    QString resolved = path;
    resolved.replace("DOCS", docs).replace("HOME", sandbox.path());
    QCOMPARE(DocumentBrowserViewController::isLocalDocumentURL(QUrl::fromLocalFile(resolved)),
             local);
}

void DocumentBrowserTest::browserScreenFollowsItsSettings_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("expected");
    using Style = platform::DocumentBrowserView::UserInterfaceStyle;
    QTest::newRow("0 white") << 0 << int(Style::White);
    QTest::newRow("1 light") << 1 << int(Style::Light);
    QTest::newRow("2 dark") << 2 << int(Style::Dark);
    QTest::newRow("7 dark") << 7 << int(Style::Dark);
}

void DocumentBrowserTest::browserScreenFollowsItsSettings() {
    QFETCH(int, style);
    QFETCH(int, expected);
    TestSandbox sandbox;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    shell::ApplicationViewController::registerDefaults();
    defaults.setInteger(shell::DocumentBrowserStyleDefaultsKey, style);
    defaults.setBool(shell::ShowFileExtensionsDefaultsKey, false);
    DocumentBrowserViewController screen;
    platform::DocumentBrowserView *browser = screen.browserView();
    QCOMPARE(int(browser->browserUserInterfaceStyle()), expected);
    QCOMPARE(screen.documentBrowserStyle(), quint64(style));
    QVERIFY(browser->allowsDocumentCreation());
    QVERIFY(!browser->allowsPickingMultipleItems());
    QCOMPARE(browser->additionalLeadingNavigationBarButtons().size(), 1);

    // Untinted: the green pair whatever the ink; tinted: the ink colour, at once.
    CurrentAppearance::setAppearance(CurrentAppearance::Appearance::Light);
    QCOMPARE(browser->tintColor(), QColor(8, 142, 58));
    defaults.setBool(shell::TintDocumentBrowserDefaultsKey, true);
    screen.updateTintColor();
    QCOMPARE(browser->tintColor(), QColor(0, 0, 0));
    defaults.setBool(shell::TintDocumentBrowserDefaultsKey, false);
    screen.updateTintColor();
    QCOMPARE(browser->tintColor(), QColor(8, 142, 58));

    // Extensions: shown once the setting is on; turning it off leaves a live screen as it is.
    QVERIFY(!browser->shouldShowFileExtensions());
    defaults.setBool(shell::ShowFileExtensionsDefaultsKey, true);
    screen.viewWillAppear(false);
    QVERIFY(browser->shouldShowFileExtensions());
    defaults.setBool(shell::ShowFileExtensionsDefaultsKey, false);
    screen.viewWillAppear(false);
    QVERIFY(browser->shouldShowFileExtensions());

    // The status-bar pair keeps the stored setting.
    defaults.setBool(shell::ShowStatusBarDefaultsKey, true);
    DocumentBrowserViewController other;
    other.view();
    other.setShowStatusBarD(other.showStatusBarD());
    QVERIFY(defaults.boolForKey(shell::ShowStatusBarDefaultsKey));
    QVERIFY(!other.showStatusBarD());
}

void DocumentBrowserTest::browserListsFoldersAndTextDocuments() {
    TestSandbox sandbox;
    const QString folder = sandbox.path() + "/Browse";
    for (const char *name : {"b.txt", "a.md", "10.txt", "2.txt", "picture.png", "x.brindle"})
        QVERIFY(writeBytes(folder + "/" + QString::fromUtf8(name), "x"));
    QVERIFY(QDir().mkpath(folder + "/Sub"));
    QVERIFY(writeBytes(folder + "/.hidden.txt", "x"));
    DocumentBrowserViewController screen;
    platform::DocumentBrowserView *browser = screen.browserView();
    QVERIFY(browser->setCurrentFolder(folder));
    const QStringList expected{"Sub", "2", "10", "a", "b", "x"};
    QTRY_COMPARE(browser->displayedNames(), expected);
    // A screen reader hears the rows of the folder shown, not those of the top of the tree.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(browser->documentList());
    QVERIFY(heard);
    QStringList heardNames;
    for (int row = 0; row < heard->childCount(); ++row)
        heardNames << heard->child(row)->text(QAccessible::Name);
    QCOMPARE(heardNames, expected);
    browser->setShouldShowFileExtensions(true);
    QTRY_COMPARE(browser->displayedNames(),
                 (QStringList{"Sub", "2.txt", "10.txt", "a.md", "b.txt", "x.brindle"}));
    QVERIFY(!browser->setCurrentFolder(folder + "/Missing"));
    QCOMPARE(browser->currentFolder(), folder);
    browser->goUp();
    QCOMPARE(browser->currentFolder(), sandbox.path());
}

void DocumentBrowserTest::newWindowActionOnTabletsOnly_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("tablet") << QByteArray("pad") << QByteArray("17") << true;
    QTest::newRow("phone") << QByteArray("phone") << QByteArray("17") << false;
    QTest::newRow("tablet below 13") << QByteArray("pad") << QByteArray("12") << false;
}

void DocumentBrowserTest::newWindowActionOnTabletsOnly() {
    QFETCH(QByteArray, device);
    QFETCH(QByteArray, version);
    QFETCH(bool, offered);
    TestSandbox sandbox;
    qputenv("KELVORA_DEVICE", device);
    qputenv("KELVORA_SYSTEM_VERSION", version);
    const QString text = sandbox.writeFile("Elsewhere/Note.txt", "x");
    const QString image = sandbox.writeFile("Elsewhere/Picture.png", "x");
    DocumentBrowserViewController screen;
    platform::DocumentBrowserView *browser = screen.browserView();
    qunsetenv("KELVORA_DEVICE");
    qunsetenv("KELVORA_SYSTEM_VERSION");
    QCOMPARE(browser->actionsForURLs({QUrl::fromLocalFile(text)}).size(), offered ? 1 : 0);
    QVERIFY(browser->actionsForURLs({QUrl::fromLocalFile(image)}).isEmpty());
    if (offered) {
        const platform::DocumentBrowserAction action =
            browser->actionsForURLs({QUrl::fromLocalFile(text)}).constFirst();
        QCOMPARE(action.localizedTitle, QString("Open in a New Window"));
        QCOMPARE(action.identifier, QString("com.zt.Corvane.newWindow"));
    }
    const QVariantMap activity =
        DocumentBrowserViewController::openDetailUserActivity(QUrl::fromLocalFile(text));
    QCOMPARE(activity.value("activityType").toString(), QString("com.zt.Corvane.openFile"));
    QCOMPARE(activity.value("title").toString(), QString("openFile"));
    QCOMPARE(activity.value("userInfo").toMap().value("pathId").toString(), text);
}

void DocumentBrowserTest::windowsStartOnTheBrowser() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QVERIFY(app.window());
    QTRY_VERIFY(app.browser());
    QCOMPARE(app.scene()->documentBrowserViewController(), app.browser());
    // The Back button of a folder list leads to a pane's own browser screen.
    shell::BrowserViewController *pane = app.root()->primaryBrowser();
    QVERIFY(pane->documentBrowserViewController());
}

void DocumentBrowserTest::outsideDocumentIsEditedAndClosedWithDone() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QTRY_VERIFY(app.browser());
    DocumentBrowserViewController *browser = app.browser();
    const QString path = sandbox.writeFile("Elsewhere/Outside.txt", "Hello");
    browser->browserView()->setCurrentFolder(QFileInfo(path).absolutePath());
    browser->browserView()->pickDocuments({QUrl::fromLocalFile(path)});

    QCOMPARE(app.scene()->documentKind(), shell::WindowHost::DocumentKind::Outside);
    QCOMPARE(shell::SceneController::NewCloudFilePath1(), shell::WindowHost::DocumentKind::Outside);
    // The browser stays the root; the editor lives in the panes presented over it.
    QCOMPARE(app.window()->rootViewController(), browser);
    auto *navigation =
        qobject_cast<platform::NavigationController *>(browser->presentedViewController());
    QVERIFY(navigation);
    QCOMPARE(navigation->topViewController(), app.root());
    editor::FileViewController *editor = app.editorIn(app.root()->secondaryBrowser());
    QVERIFY(editor);
    QVERIFY(editor->taskDocument());
    QVERIFY(platform::UserDefaults::standard().boolForKey(shell::DocumentFocusModeDefaultsKey));
    QTRY_COMPARE(editor->fileView()->text(), QString("Hello"));
    QVERIFY(!editor->taskDocument()->hasUnsavedChanges());

    // Typing hands the text to the document at once; the document saves itself.
    editor->fileView()->setSelectedRange({5, 0});
    editor->fileView()->replaceRange({5, 0}, ", world");
    QCOMPARE(editor->taskDocument()->text(), QString("Hello, world"));
    QVERIFY(editor->taskDocument()->hasUnsavedChanges());
    QTRY_COMPARE(readBytes(path), QByteArray("Hello, world"));

    // "Done" stores the last edit, closes the document and takes the editor away.
    editor->fileView()->replaceRange({12, 0}, "!");
    QPointer<editor::FileViewController> watched(editor);
    editor->goDBVC();
    QTRY_VERIFY(!watched);
    QCOMPARE(readBytes(path), QByteArray("Hello, world!"));
    QVERIFY(!browser->presentedViewController());
    QCOMPARE(app.window()->rootViewController(), browser);
}

void DocumentBrowserTest::outsideDocumentThatIsNotUtf8ShowsAnErrorAndStaysUntouched() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QTRY_VERIFY(app.browser());
    const QByteArray latin1("Caf\xe9");
    const QString path = sandbox.writeFile("Elsewhere/Latin.txt", latin1);
    app.browser()->presentDocumentAtURL(QUrl::fromLocalFile(path));
    editor::FileViewController *editor = app.editorIn(app.root()->secondaryBrowser());
    QVERIFY(editor);
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    QVERIFY(platform::Alert::visibleAlerts().constFirst()->message().contains("UTF-8"));
    QVERIFY(editor->fileView()->text().isEmpty());
    QVERIFY(!editor->fileView()->isEditable());
    platform::Alert::visibleAlerts().constFirst()->pressButton("OK");
    QPointer<editor::FileViewController> watched(editor);
    editor->goDBVC();
    QTRY_VERIFY(!watched);
    QCOMPARE(readBytes(path), latin1);
}

void DocumentBrowserTest::outsideEditsThatDoNotMeetKeepBothVersions() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QTRY_VERIFY(app.browser());
    const QString path = sandbox.writeFile("Elsewhere/Both.txt", "Line one\nLine two\n");
    app.browser()->presentDocumentAtURL(QUrl::fromLocalFile(path));
    editor::FileViewController *editor = app.editorIn(app.root()->secondaryBrowser());
    QVERIFY(editor);
    QTRY_COMPARE(editor->fileView()->text(), QString("Line one\nLine two\n"));
    editor->taskDocument()->setAutosaveDelay(60 * 1000);
    editor->fileView()->replaceRange({14, 3}, "2 mine");
    QVERIFY(writeBytes(path, "Line one\nLine 2 theirs\n"));
    editor->syncViewWithDisk(false);
    const QString folder = QFileInfo(path).absolutePath();
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    QCOMPARE(editor->fileView()->text(), QString("Line one\nLine 2 mine\n"));
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeAll("Both.txt");
    QVERIFY(names.constFirst().startsWith("Both (") && names.constFirst().endsWith(".txt"));
    QCOMPARE(readBytes(folder + "/" + names.constFirst()), QByteArray("Line one\nLine 2 theirs\n"));
    QPointer<editor::FileViewController> watched(editor);
    editor->goDBVC();
    QTRY_VERIFY(!watched);
    QCOMPARE(readBytes(path), QByteArray("Line one\nLine 2 mine\n"));
}

void DocumentBrowserTest::outsideDocumentBelowVersion13() {
    TestSandbox sandbox;
    qputenv("KELVORA_SYSTEM_VERSION", "12");
    RunningApp app("pad");
    platform::Window *window = app.delegate->window();
    QVERIFY(window);
    auto *browser = qobject_cast<DocumentBrowserViewController *>(window->rootViewController());
    QVERIFY(browser);
    const QString path = sandbox.writeFile("Elsewhere/Old.txt", "old system");
    browser->presentDocumentAtURL(QUrl::fromLocalFile(path));
    QCOMPARE(app.delegate->documentKind(), shell::WindowHost::DocumentKind::Outside);
    // The application's root controller becomes the root, with the editor in its panes.
    shell::ApplicationViewController *root = app.delegate->applicationViewController();
    QCOMPARE(window->rootViewController(), root);
    editor::FileViewController *editor = app.editorIn(root->secondaryBrowser());
    QVERIFY(editor);
    QTRY_COMPARE(editor->fileView()->text(), QString("old system"));
    editor->fileView()->replaceRange({10, 0}, "!");
    editor->goDBVC();
    QTRY_VERIFY(qobject_cast<DocumentBrowserViewController *>(window->rootViewController()));
    QCOMPARE(readBytes(path), QByteArray("old system!"));
    qunsetenv("KELVORA_SYSTEM_VERSION");
}

void DocumentBrowserTest::newOutsideDocumentOpensNoEditor() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QTRY_VERIFY(app.browser());
    platform::DocumentBrowserView *view = app.browser()->browserView();
    const QString folder = sandbox.path() + "/Cloud";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(view->setCurrentFolder(folder));
    view->requestDocumentCreation();
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    // The new empty file shows in the browser; no editor opens, once.
    QCOMPARE(app.window()->rootViewController(), app.browser());
    QVERIFY(!app.browser()->presentedViewController());
    const QString created = folder + "/" + QDir(folder).entryList(QDir::Files).constFirst();
    QCOMPARE(readBytes(created), QByteArray());
    app.browser()->presentDocumentAtURL(QUrl::fromLocalFile(created));
    QVERIFY(app.browser()->presentedViewController());
    QVERIFY(app.editorIn(app.root()->secondaryBrowser()));
}

void DocumentBrowserTest::openInANewWindow() {
    TestSandbox sandbox;
    RunningApp app("pad");
    QTRY_VERIFY(app.browser());
    const QString path = sandbox.writeFile("Elsewhere/Twice.txt", "two windows");
    QVERIFY(app.browser()->browserView()->performAction("com.zt.Corvane.newWindow",
                                                        {QUrl::fromLocalFile(path)}));
    // A second window shows the document over its own browser; this one keeps its browser.
    QCOMPARE(app.application->connectedScenes().size(), 2);
    auto *second = dynamic_cast<shell::SceneController *>(
        app.application->connectedScenes().at(1)->delegate());
    QVERIFY(second && second->window());
    QVERIFY(qobject_cast<DocumentBrowserViewController *>(second->window()->rootViewController()));
    QCOMPARE(second->documentKind(), shell::WindowHost::DocumentKind::Outside);
    QVERIFY(app.scene()->documentKind() != shell::WindowHost::DocumentKind::Outside);
    QVERIFY(!app.browser()->presentedViewController());
    editor::FileViewController *editor =
        app.editorIn(second->applicationViewController()->secondaryBrowser());
    QVERIFY(editor);
    QTRY_COMPARE(editor->fileView()->text(), QString("two windows"));
}

void DocumentBrowserTest::localDocumentOpensInTheFolderLists() {
    TestSandbox sandbox;
    RunningApp app("phone");
    QTRY_VERIFY(app.browser());
    app.window()->resize(420, 800);
    const QString path = documents() + "/Work/Drafts/Local.txt";
    QVERIFY(writeBytes(path, "local text"));
    app.browser()->presentDocumentAtURL(QUrl::fromLocalFile(path));
    QCOMPARE(app.scene()->documentKind(), shell::WindowHost::DocumentKind::Local);
    shell::ApplicationViewController *root = app.root();
    QCOMPARE(app.window()->rootViewController(), root);
    QStringList stack;
    for (shell::ItemViewController *item : root->primaryBrowser()->itemViewControllers())
        stack << QDir(documents()).relativeFilePath(item->path());
    QCOMPARE(stack, (QStringList{".", "Work", "Work/Drafts", "Work/Drafts/Local.txt"}));
    editor::FileViewController *editor = app.editorIn(root->primaryBrowser());
    QVERIFY(editor);
    QVERIFY(!editor->taskDocument());
    QTRY_COMPARE(editor->fileView()->text(), QString("local text"));
}

void DocumentBrowserTest::importIntoTheOpenFolder_data() {
    QTest::addColumn<QString>("existing"); // names in the folder before, "|" between them
    QTest::addColumn<QByteArray>("picked");
    QTest::addColumn<bool>("otherInInbox");
    QTest::addColumn<QString>("button"); // the answer to the name clash, "refused" when not text
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QByteArray>("notesText");
    const QByteArray text("new");
    // The import copy goes; the Inbox stays while it holds something else.
    QTest::newRow("no clash") << "" << text << true << "" << QStringList{"Notes.txt"} << "Notes.txt"
                              << QByteArray("new");
    QTest::newRow("keep both") << "Notes.txt" << text << false << "Keep Both"
                               << QStringList{"Notes 1.txt", "Notes.txt"} << "Notes 1.txt"
                               << QByteArray("old");
    QTest::newRow("keep both, 1 taken") << "Notes.txt|Notes 1.txt" << text << false << "Keep Both"
                                        << QStringList{"Notes 1.txt", "Notes 2.txt", "Notes.txt"}
                                        << "Notes 2.txt" << QByteArray("old");
    QTest::newRow("replace") << "Notes.txt" << text << false << "Replace"
                             << QStringList{"Notes.txt"} << "Notes.txt" << QByteArray("new");
    QTest::newRow("cancel") << "Notes.txt" << text << false << "Cancel" << QStringList{"Notes.txt"}
                            << "" << QByteArray("old");
    // Only letter case differs: the same question, as Dropbox keeps the two as one name.
    QTest::newRow("case only") << "notes.txt" << text << false << "Keep Both"
                               << QStringList{"Notes 1.txt", "notes.txt"} << "Notes 1.txt"
                               << QByteArray();
    QTest::newRow("not text") << "" << QByteArray("\x00\x01\x02\xff\xfe", 5) << false << "refused"
                              << QStringList{} << "" << QByteArray();
}

void DocumentBrowserTest::importIntoTheOpenFolder() {
    QFETCH(QString, existing);
    QFETCH(QByteArray, picked);
    QFETCH(bool, otherInInbox);
    QFETCH(QString, button);
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    QFETCH(QByteArray, notesText);
    TestSandbox sandbox;
    const OwnTrash ownTrash(sandbox);
    RunningApp app("pad");
    QTRY_VERIFY(app.browser());
    // The clash is found and settled in the subfolder, never in Documents above it.
    const QString folder = documents() + "/Sub";
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : existing.split('|', Qt::SkipEmptyParts))
        QVERIFY(writeBytes(folder + "/" + name, "old"));
    QVERIFY(writeBytes(documents() + "/Notes.txt", "top"));
    if (otherInInbox)
        QVERIFY(writeBytes(platform::Sandbox::inboxPath() + "/Other.txt", "stays"));
    const QString pickedPath = sandbox.writeFile("Elsewhere/Notes.txt", picked);
    shell::ApplicationViewController *root = app.showFolders();
    QVERIFY(root->openItem(folder, false));
    auto *list =
        qobject_cast<FolderViewController *>(root->primaryBrowser()->currentItemViewController());
    QVERIFY(list);
    list->import();
    QCOMPARE(platform::DocumentPickerViewController::visiblePickers().size(), 1);
    platform::DocumentPickerViewController *picker =
        platform::DocumentPickerViewController::visiblePickers().constFirst();
    QCOMPARE(picker->documentTypes(), CloudImport::documentTypes());
    picker->pickDocumentAtURL(QUrl::fromLocalFile(pickedPath));
    if (button == u"refused") {
        QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
        QVERIFY(platform::Alert::visibleAlerts().constFirst()->message().contains("Notes.txt"));
    } else if (!button.isEmpty()) {
        QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
        platform::Alert *alert = platform::Alert::visibleAlerts().constFirst();
        QCOMPARE(alert->alertTitle(), QString("Notes.txt already exist"));
        QCOMPARE(alert->actionTitles(), (QStringList{"Replace", "Keep Both", "Cancel"}));
        const QPointer<platform::Alert> answered(alert);
        QVERIFY(alert->pressButton(button));
        // The answer is carried out as the alert goes.
        QTRY_VERIFY(!answered);
    } else {
        QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    }
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    QCOMPARE(names, files);
    if (!notesText.isEmpty())
        QCOMPARE(readBytes(folder + "/Notes.txt"), notesText);
    QCOMPARE(readBytes(documents() + "/Notes.txt"), QByteArray("top"));
    QCOMPARE(readBytes(pickedPath), picked);
    // The replaced file waits in the trash.
    const QString trashed = sandbox.trashPath() + "/files/Notes.txt";
    QCOMPARE(QFileInfo::exists(trashed), button == u"Replace");
    if (button == u"Replace")
        QCOMPARE(readBytes(trashed), QByteArray("old"));
    if (otherInInbox)
        QCOMPARE(QDir(platform::Sandbox::inboxPath()).entryList(QDir::Files),
                 QStringList{"Other.txt"});
    else
        QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
    editor::FileViewController *editor = app.editorIn(root->secondaryBrowser());
    if (opened.isEmpty()) {
        // Nothing of the folder opens.
        QVERIFY(!editor || QFileInfo(editor->path()).path() != folder);
    } else {
        QVERIFY(editor);
        QCOMPARE(editor->path(), folder + "/" + opened);
        QTRY_VERIFY(list->rowForItemNamed(opened) >= 0);
    }
}

void DocumentBrowserTest::screenshots() {
    TestSandbox sandbox;
    const QString folder = sandbox.path() + "/Writing";
    for (const char *name : {"Chapter 1.txt", "Chapter 2.txt", "Ideas.md", "Notes.brindle"})
        QVERIFY(writeBytes(folder + "/" + QString::fromUtf8(name), "x"));
    QVERIFY(QDir().mkpath(folder + "/Drafts"));
    QVERIFY(QDir().mkpath(folder + "/Research"));
    const QString target = qEnvironmentVariable("KELVORA_BUILD_DIR") + "/screenshots";
    QVERIFY(QDir().mkpath(target));
    for (const bool dark : {false, true}) {
        CurrentAppearance::setAppearance(dark ? CurrentAppearance::Appearance::Dark
                                              : CurrentAppearance::Appearance::Light);
        platform::UserDefaults::standard().setInteger(shell::DocumentBrowserStyleDefaultsKey,
                                                      dark ? 2 : 1);
        DocumentBrowserViewController screen;
        QWidget *view = screen.view();
        view->resize(900, 560);
        QVERIFY(screen.browserView()->setCurrentFolder(folder));
        QTRY_COMPARE(screen.browserView()->displayedNames().size(), 6);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QImage shot = view->grab().toImage();
        QVERIFY(shot.save(target +
                          (dark ? "/document-browser-dark.png" : "/document-browser-light.png")));
        // The list's paper below the rows, each row's name in ink beside its icon in the tint.
        const QListView *list = screen.browserView()->documentList();
        const QColor paper = dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white);
        const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor tint = dark ? QColor(0, 255, 0) : QColor(8, 142, 58);
        const auto place = [&](const QRect &area) {
            return QRect(list->viewport()->mapTo(view, area.topLeft()), area.size());
        };
        const QRect last = place(list->visualRect(list->model()->index(5, 0)));
        QCOMPARE(ScreenPixels::commonest(shot, last.translated(0, last.height() * 2)), paper);
        const QRect first = place(list->visualRect(list->model()->index(0, 0)));
        const int iconWidth = list->iconSize().width() + 8;
        QVERIFY(ScreenPixels::pixelsNear(shot, first.adjusted(0, 0, iconWidth - first.width(), 0),
                                         tint, 60) > 20);
        QVERIFY(ScreenPixels::pixelsNear(shot, first.adjusted(iconWidth, 0, 0, 0), ink, 90) > 20);
        view->hide();
    }
    CurrentAppearance::setAppearance(CurrentAppearance::Appearance::Light);
}

QTEST_MAIN(DocumentBrowserTest)
#include "tst_documentbrowser.moc"
