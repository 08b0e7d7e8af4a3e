#include "../wordtools/WordServiceStub.h"
#include "editor/RunningApplication.h"

#include "app/ApplicationWiring.h"
#include "app/StorePathServices.h"
#include "editor/DocumentExporter.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/keyboard/KeyboardAccessoryView.h"
#include "editor/keyboard/KeyboardButton.h"
#include "editor/wordtools/WordHTTPRequest.h"
#include "folders/PathViewController.h"
#include "folders/browser/Document.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "platform/ui/desktop/MailMessage.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/views/MenuView.h"
#include "store/PathController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QString pdfText(const QString &path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The desktop's dialogs and hand-offs as a test answers them: no window ever waits for a user.
class ScriptedDesktop : public platform::DesktopServices {
public:
    // The path the next file dialog answers with (null: the user cancels).
    QString nextSavePath;
    std::optional<SaveRequest> lastSaveRequest;
    // Where the print dialog sends the job (empty: the user cancels).
    QString printToFile;
    QString printedDocName;
    bool printedGrayScale = false;
    QList<QUrl> openedUrls;
    bool openSucceeds = true;
    bool mailAvailable = true;
    platform::Error mailError;
    std::optional<platform::MailMessage> mailed;
    QByteArray attachmentWhenMailed;

    void chooseSaveLocation(QWidget *, const SaveRequest &request,
                            std::function<void(const QString &)> done) override {
        lastSaveRequest = request;
        done(nextSavePath);
    }
    void choosePrinter(QWidget *, QPrinter *printer, std::function<void(bool)> done) override {
        printedDocName = printer->docName();
        printedGrayScale = printer->colorMode() == QPrinter::GrayScale;
        if (printToFile.isEmpty()) {
            done(false);
            return;
        }
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printToFile);
        done(true);
    }
    bool openUrl(const QUrl &url) override {
        openedUrls << url;
        return openSucceeds;
    }
    bool canSendMail() override { return mailAvailable; }
    void sendMail(const platform::MailMessage &message,
                  std::function<void(const platform::Error &)> done) override {
        mailed = message;
        attachmentWhenMailed = readBytes(message.attachmentPath);
        done(mailError);
    }
};

} // namespace

// The editor's title menu, its ways out for a document, the word tools and the keyboard row,
// in the running application with the desktop's dialogs scripted.
class EditorToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void titleMenuAndWordCount();
    void wordCountOfASelection();
    void exportAsPdf();
    void printThroughTheDialog();
    void mailSavesFirstAndSendsTheText();
    void mailUnavailableOrFailing();
    void exportCopiesTheSavedFile();
    void exportNeverReplacesTheDocument();
    void openInHandsTheSavedFileOver();
    void exportOfAnOutsideDocument();
    void wordToolsReplaceTheSelection();
    void theEditMenuOffersTheWordTools_data();
    void theEditMenuOffersTheWordTools();
    void anEditorClosedDuringALookupEndsItQuietly();
    void wordToolsFailureShowsAnAlert();
    void keyboardRowFollowsItsSetting();

private:
    shell::ApplicationViewController *root() const { return m_app.root(); }
    PathController *store() const { return m_app.store(); }
    // Writes a document and opens it in the editor; null when that fails.
    editor::FileViewController *open(const QString &name, const QByteArray &contents);
    // The menu rows' titles; separators as "-".
    static QStringList menuRows();
    static bool chooseMenuRow(const QString &title);
    static QStringList visibleAlertTexts();
    static void dismissAlerts();

    RunningApplication m_app;
    ScriptedDesktop m_desktop;
    QString m_folder;
};

void EditorToolsTest::initTestCase() {
    QVERIFY(m_app.launch());
    m_folder = store()->localRoot() + QStringLiteral("/Drafts");
    QVERIFY(QDir().mkpath(m_folder));
    platform::DesktopServices::install(&m_desktop);
}

void EditorToolsTest::cleanupTestCase() {
    platform::DesktopServices::install(nullptr);
    m_app.terminate();
}

void EditorToolsTest::init() {
    m_desktop = ScriptedDesktop();
}

void EditorToolsTest::cleanup() {
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    dismissAlerts();
    shell::MenuView::sharedInstance()->closeIfShowing();
}

editor::FileViewController *EditorToolsTest::open(const QString &name, const QByteArray &contents) {
    const QString path = m_folder + QLatin1Char('/') + name;
    if (!writeBytes(path, contents) || !root()->openItem(path, false))
        return nullptr;
    editor::FileViewController *editor = nullptr;
    const auto current = [this]() -> editor::FileViewController * {
        for (shell::BrowserViewController *pane :
             {root()->secondaryBrowser(), root()->primaryBrowser()}) {
            if (auto *item = qobject_cast<editor::FileViewController *>(
                    pane ? pane->currentItemViewController() : nullptr)) {
                return item;
            }
        }
        return nullptr;
    };
    if (!QTest::qWaitFor([&] { return (editor = current()) != nullptr; }, 10000) ||
        editor->path() != path)
        return nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] { return editor->fileView()->text() == QString::fromUtf8(contents); }, 10000);
    return loaded ? editor : nullptr;
}

QStringList EditorToolsTest::menuRows() {
    QStringList rows;
    for (const shell::MenuViewItem &item : shell::MenuView::sharedInstance()->items())
        rows << (item.separator ? QStringLiteral("-") : item.text);
    return rows;
}

bool EditorToolsTest::chooseMenuRow(const QString &title) {
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    const QList<shell::MenuViewItem> items = menu->items();
    for (int row = 0; row < items.size(); ++row) {
        if (items[row].text == title) {
            menu->chooseRow(row);
            return true;
        }
    }
    return false;
}

QStringList EditorToolsTest::visibleAlertTexts() {
    QStringList texts;
    for (platform::Alert *alert : platform::Alert::visibleAlerts())
        texts << alert->alertTitle() + QLatin1Char('|') + alert->message();
    return texts;
}

void EditorToolsTest::dismissAlerts() {
    for (platform::Alert *alert : platform::Alert::visibleAlerts())
        alert->pressButton(QStringLiteral("OK"));
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
}

void EditorToolsTest::titleMenuAndWordCount() {
    editor::FileViewController *editor = open(QStringLiteral("Count.txt"), "One two.\n\nThree.");
    QVERIFY(editor);
    auto *title = dynamic_cast<PathViewController *>(editor->pathViewController());
    QVERIFY(title);
    title->showPopupMenu();
    QCOMPARE(menuRows(),
             (QStringList{"Print", "Email", "Rename", "Word Count", "-", "Export To Cloud Storage",
                          "Export As PDF", "-", "Open In...", "-", "Sync All Now"}));
    QVERIFY(chooseMenuRow(QStringLiteral("Word Count")));
    QTRY_COMPARE(visibleAlertTexts(), QStringList{"|3 words\n3 paragraphs\n16 characters"});
    QVERIFY(shell::MenuView::sharedInstance()->items().isEmpty() ||
            !shell::MenuView::sharedInstance()->showing());
}

void EditorToolsTest::wordCountOfASelection() {
    editor::FileViewController *editor = open(QStringLiteral("Select.txt"), "Happy days");
    QVERIFY(editor);
    editor->fileView()->setSelectedRange({0, 5});
    editor->showWordCount(editor->fileView());
    QTRY_COMPARE(visibleAlertTexts(), QStringList{"|1 words\n1 paragraphs\n5 characters."});
}

void EditorToolsTest::exportAsPdf() {
    editor::FileViewController *editor = open(QStringLiteral("Story.txt"), "Once upon a time.");
    QVERIFY(editor);
    m_desktop.nextSavePath = m_app.sandbox().path() + QStringLiteral("/Exported.pdf");
    auto *title = dynamic_cast<PathViewController *>(editor->pathViewController());
    title->showPopupMenu();
    QVERIFY(chooseMenuRow(QStringLiteral("Export As PDF")));
    QVERIFY(m_desktop.lastSaveRequest);
    QVERIFY(m_desktop.lastSaveRequest->suggestedPath.endsWith(QStringLiteral("/Story.pdf")));
    QVERIFY(readBytes(m_desktop.nextSavePath).startsWith("%PDF-"));
    QCOMPARE(editor->exporter()->exportFileUrl(), QUrl::fromLocalFile(m_desktop.nextSavePath));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString text = pdfText(m_desktop.nextSavePath);
        QVERIFY2(text.contains(QStringLiteral("Once upon a time.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Page 1")));
    }

    // Cancelled: nothing written.
    m_desktop.nextSavePath = QString();
    QFile::remove(m_app.sandbox().path() + QStringLiteral("/Exported.pdf"));
    editor->exporter()->exportAsPDF();
    QVERIFY(!QFile::exists(m_app.sandbox().path() + QStringLiteral("/Exported.pdf")));
    QVERIFY(visibleAlertTexts().isEmpty());
}

void EditorToolsTest::printThroughTheDialog() {
    editor::FileViewController *editor =
        open(QStringLiteral("Letter.txt"), "Dear reader,\n\tthanks.");
    QVERIFY(editor);
    m_desktop.printToFile = m_app.sandbox().path() + QStringLiteral("/Printed.pdf");
    editor->print(nullptr);
    QCOMPARE(m_desktop.printedDocName,
             QCoreApplication::applicationName() + QStringLiteral(" Letter.txt"));
    QVERIFY(m_desktop.printedGrayScale);
    QVERIFY(readBytes(m_desktop.printToFile).startsWith("%PDF-"));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QVERIFY(pdfText(m_desktop.printToFile).contains(QStringLiteral("Dear reader,")));
}

void EditorToolsTest::mailSavesFirstAndSendsTheText() {
    editor::FileViewController *editor = open(QStringLiteral("Mail.txt"), "Hello");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->setSelectedRange({5, 0});
    view->replaceRange({5, 0}, QStringLiteral("\tworld"));
    QVERIFY(editor->session()->hasUnsavedChanges());
    editor->emailD(nullptr);
    QVERIFY(m_desktop.mailed);
    QCOMPARE(m_desktop.mailed->subject, QStringLiteral("Mail.txt"));
    QCOMPARE(m_desktop.mailed->body, QStringLiteral("Hello    world"));
    QCOMPARE(m_desktop.mailed->attachmentPath, editor->path());
    QCOMPARE(m_desktop.attachmentWhenMailed, QByteArray("Hello\tworld"));
    QVERIFY(!editor->session()->hasUnsavedChanges());
    QVERIFY(visibleAlertTexts().isEmpty());
}

void EditorToolsTest::mailUnavailableOrFailing() {
    editor::FileViewController *editor = open(QStringLiteral("NoMail.txt"), "Hello");
    QVERIFY(editor);
    m_desktop.mailAvailable = false;
    editor->emailD(nullptr);
    QVERIFY(!m_desktop.mailed);
    QTRY_COMPARE(visibleAlertTexts(),
                 QStringList{"Can't send email|You must setup email on your phone before you can "
                             "use this feature"});
    dismissAlerts();

    m_desktop.mailAvailable = true;
    m_desktop.mailError = platform::Error(QStringLiteral("Mail"), 4, QStringLiteral("It broke."));
    editor->emailD(nullptr);
    QTRY_COMPARE(visibleAlertTexts(), QStringList{"Error Emailing Document|It broke."});
}

void EditorToolsTest::exportCopiesTheSavedFile() {
    editor::FileViewController *editor = open(QStringLiteral("Copy.txt"), "First");
    QVERIFY(editor);
    editor->fileView()->replaceRange({5, 0}, QStringLiteral(" and second"));
    const QString destination = m_app.sandbox().path() + QStringLiteral("/Elsewhere/Copy.txt");
    QVERIFY(QDir().mkpath(QFileInfo(destination).absolutePath()));
    QVERIFY(writeBytes(destination, "an older copy"));
    m_desktop.nextSavePath = destination;
    editor->exportDocument(nullptr);
    QCOMPARE(m_desktop.lastSaveRequest->defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(readBytes(destination), QByteArray("First and second"));
    QCOMPARE(readBytes(editor->path()), QByteArray("First and second"));

    // A place that cannot take the copy: an alert, and the copy there stays as it was.
    m_desktop.nextSavePath =
        m_app.sandbox().writeFile(QStringLiteral("AFile"), "x") + QStringLiteral("/Copy.txt");
    editor->exportDocument(nullptr);
    QTRY_COMPARE(visibleAlertTexts().size(), 1);
    QVERIFY(visibleAlertTexts().first().contains(QStringLiteral("could not be exported")));
}

void EditorToolsTest::exportNeverReplacesTheDocument() {
    editor::FileViewController *editor = open(QStringLiteral("Self.txt"), "Mine");
    QVERIFY(editor);
    m_desktop.nextSavePath = editor->path();
    editor->exportDocument(nullptr);
    QTRY_COMPARE(visibleAlertTexts(), QStringList{"|A document can't be exported over itself."});
    QCOMPARE(readBytes(editor->path()), QByteArray("Mine"));
}

void EditorToolsTest::openInHandsTheSavedFileOver() {
    editor::FileViewController *editor = open(QStringLiteral("Open.txt"), "Text");
    QVERIFY(editor);
    editor->fileView()->replaceRange({4, 0}, QStringLiteral("!"));
    editor->openIn(nullptr);
    QCOMPARE(m_desktop.openedUrls, QList<QUrl>{QUrl::fromLocalFile(editor->path())});
    QCOMPARE(readBytes(editor->path()), QByteArray("Text!"));

    m_desktop.openSucceeds = false;
    editor->openIn(nullptr);
    QTRY_COMPARE(visibleAlertTexts(), QStringList{"|No application could open “Open.txt”."});
}

void EditorToolsTest::exportOfAnOutsideDocument() {
    const QString path =
        m_app.sandbox().writeFile(QStringLiteral("Elsewhere/Outside.txt"), "outside");
    auto editor = std::make_unique<editor::FileViewController>(path);
    editor->setSyncViewString(shell::WindowHost::DocumentKind::Outside);
    editor->setTaskDocument(new Document(QUrl::fromLocalFile(path)));
    editor::FileView *view = editor->fileView();
    editor->viewWillAppear(false);
    QTRY_COMPARE(view->text(), QStringLiteral("outside"));
    view->replaceRange({7, 0}, QStringLiteral(" edited"));

    // The document writes the text shown before the copy is made from it.
    m_desktop.nextSavePath = m_app.sandbox().path() + QStringLiteral("/OutsideCopy.txt");
    editor->exportDocument(nullptr);
    QTRY_COMPARE(readBytes(m_desktop.nextSavePath), QByteArray("outside edited"));
    QCOMPARE(readBytes(path), QByteArray("outside edited"));
    editor->openIn(nullptr);
    QTRY_COMPARE(m_desktop.openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});
}

void EditorToolsTest::wordToolsReplaceTheSelection() {
    WordServiceStub service;
    service.answer(200, R"([{"word":"glad","score":1},{"word":"content"}])");
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    editor::FileViewController *editor = open(QStringLiteral("Words.txt"), "I am Happy today");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->setSelectedRange({5, 5});
    QVERIFY(QMetaObject::invokeMethod(view, "replaceWord"));
    QTRY_COMPARE(menuRows(), (QStringList{"Synonyms...", "glad", "content"}));
    QCOMPARE(service.targets, QList<QByteArray>{"/words?rel_syn=happy"});
    QVERIFY(shell::MenuView::sharedInstance()->showing());
    QCOMPARE(shell::MenuView::sharedInstance()->anchorRelativePosition(), 8);

    // The header cannot be chosen.
    shell::MenuView::sharedInstance()->chooseRow(0);
    QCOMPARE(view->text(), QStringLiteral("I am Happy today"));

    QVERIFY(chooseMenuRow(QStringLiteral("content")));
    QCOMPARE(view->text(), QStringLiteral("I am content today"));
    QCOMPARE(view->selectedRange(), (platform::TextRange{5, 7}));
    QVERIFY(editor->session()->hasUnsavedChanges());
    QVERIFY(editor->session()->isAutosaveArmed());

    // Antonyms with no result: the header and the empty row only.
    service.answer(200, "[]");
    QVERIFY(QMetaObject::invokeMethod(view, "replaceAntWord"));
    QTRY_COMPARE(menuRows(), (QStringList{"Antonyms...", "No Antonyms Found"}));
    QCOMPARE(service.targets.last(), QByteArray("/words?rel_ant=content"));
}

void EditorToolsTest::theEditMenuOffersTheWordTools_data() {
    QTest::addColumn<QString>("opening");
    QTest::newRow("a right click on the word") << QStringLiteral("right click");
    QTest::newRow("the Menu key") << QStringLiteral("Menu");
    QTest::newRow("Shift+F10") << QStringLiteral("Shift+F10");
}

// Whatever opens it, the edit menu over a word the user double-clicked is one menu: the text's
// own entries, then the selection's word count and the word tools; its "Synonyms" looks the word
// up.
void EditorToolsTest::theEditMenuOffersTheWordTools() {
    QFETCH(QString, opening);
    WordServiceStub service;
    service.answer(200, R"([{"word":"glad"},{"word":"content"}])");
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    editor::FileViewController *editor = open(QStringLiteral("Menu.txt"), "I am Happy today");
    QVERIFY(editor);
    QTextEdit *text = editor->fileView()->textEdit();
    QTextCursor insideTheWord(text->document());
    insideTheWord.setPosition(7);
    QWidget *window = text->window();
    const QPoint word = text->viewport()->mapTo(window, text->cursorRect(insideTheWord).center());
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, word);
    QTRY_COMPARE(editor->fileView()->selectedRange(), (platform::TextRange{5, 5}));

    if (opening == QLatin1String("right click"))
        m_app.running().clickAt(window, word, Qt::RightButton);
    else if (opening == QLatin1String("Menu"))
        m_app.press(Qt::Key_Menu);
    else
        m_app.press(Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    const auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QStringList lastGroup;
    bool copy = false;
    for (const QAction *action : menu->actions()) {
        copy |= action->objectName() == QLatin1String("edit-copy");
        if (action->isSeparator())
            lastGroup.clear();
        else
            lastGroup << action->text();
    }
    QVERIFY(copy);
    QCOMPARE(lastGroup, (QStringList{"Words (1)", "Synonyms", "Antonyms", "Rhymes"}));

    QVERIFY(!shell::MenuView::sharedInstance()->showing());
    QVERIFY(m_app.running().click(
        m_app.running().waitForControl(QAccessible::MenuItem, QStringLiteral("Synonyms"))));
    QTRY_COMPARE(service.targets, QList<QByteArray>{"/words?rel_syn=happy"});
    QTRY_VERIFY(shell::MenuView::sharedInstance()->showing());
    QCOMPARE(menuRows(), (QStringList{"Synonyms...", "glad", "content"}));
}

// The editor goes (another document takes its place) while its word lookup is still under way:
// the lookup ends quietly, with no alert and nothing replaced.
void EditorToolsTest::anEditorClosedDuringALookupEndsItQuietly() {
    WordServiceStub service;
    service.beSilent();
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    editor::FileViewController *editor = open(QStringLiteral("Slow.txt"), "a slow word");
    QVERIFY(editor);
    editor->fileView()->setSelectedRange({2, 4});
    QVERIFY(QMetaObject::invokeMethod(editor->fileView(), "replaceWord"));
    QTRY_COMPARE(service.targets, QList<QByteArray>{"/words?rel_syn=slow"});

    QVERIFY(open(QStringLiteral("Next.txt"), "next"));
    QVERIFY(visibleAlertTexts().isEmpty());
    QVERIFY(!shell::MenuView::sharedInstance()->showing());
    QCOMPARE(readBytes(m_folder + QStringLiteral("/Slow.txt")), QByteArray("a slow word"));
}

void EditorToolsTest::wordToolsFailureShowsAnAlert() {
    WordServiceStub service;
    service.answer(200, "not json");
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    editor::FileViewController *editor = open(QStringLiteral("Fail.txt"), "moon");
    QVERIFY(editor);
    editor->fileView()->setSelectedRange({0, 4});
    QVERIFY(QMetaObject::invokeMethod(editor->fileView(), "replaceRhyWord"));
    QTRY_COMPARE(visibleAlertTexts(),
                 QStringList{"Error|" + editor::WordHTTPRequest::unreadableReplyMessage()});
    QCOMPARE(editor->fileView()->text(), QStringLiteral("moon"));
    QVERIFY(!editor->session()->hasUnsavedChanges());
}

void EditorToolsTest::keyboardRowFollowsItsSetting() {
    editor::FileViewController *editor = open(QStringLiteral("Keys.txt"), "ab");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    QVERIFY(!view->inputAccessoryView());
    platform::UserDefaults::standard().setBool(shell::ExtendedKeyboardDefaultsKey, true);
    view->refreshFromDefaults();
    editor::KeyboardAccessoryView *row = view->inputAccessoryView();
    QVERIFY(row);
    QCOMPARE(row->target(), view);

    view->setSelectedRange({1, 0});
    for (editor::KeyboardButton *key : row->keys()) {
        if (key->tag() == editor::KeyboardButton::TabKey)
            key->click();
    }
    QCOMPARE(view->text(), QStringLiteral("a\tb"));
    QVERIFY(editor->session()->hasUnsavedChanges());
    QVERIFY(editor->session()->isAutosaveArmed());

    platform::UserDefaults::standard().setBool(shell::ExtendedKeyboardDefaultsKey, false);
    view->refreshFromDefaults();
    QVERIFY(!view->inputAccessoryView());
}

QTEST_MAIN(EditorToolsTest)
#include "tst_editortools.moc"
