#include "editor/RunningApplication.h"

#include "MirrorFile.h"
#include "Notices.h"

#include "editor/BaseText.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "folders/FolderView.h"
#include "folders/FolderViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/scroll/ScrollModel.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ShellKeys.h"
#include "shell/support/StringAdditions.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/LiveWordCountDisplay.h"
#include "shell/views/MarginScrollView.h"
#include "shell/views/PaneLayout.h"
#include "shell/views/Titlebar.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"
#include "store/SyncController.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>

#include <optional>
#include <unistd.h>

namespace {

using platform::TextRange;

// Typing in order: each at an offset of the text as it then stands.
using Edits = QList<std::pair<qsizetype, QString>>;

// Whether a caret at cursor (the text edit's own when none is given) shows inside the part of
// the text view that no bar covers.
bool caretInSight(editor::FileView *view, std::optional<QTextCursor> cursor = std::nullopt) {
    QTextEdit *surface = view->textEdit();
    const QRect caret = cursor ? surface->cursorRect(*cursor) : surface->cursorRect();
    const QPoint top = surface->viewport()->mapTo(view, caret.topLeft());
    const QPoint bottom = surface->viewport()->mapTo(view, caret.bottomLeft());
    const QMarginsF inset = view->model()->contentInset();
    return top.y() >= inset.top() && bottom.y() <= view->height() - inset.bottom();
}

// The alerts that appear, by name, one entry each time one shows: each is what a screen reader
// reads out as it appears.
class AlertsShown : public QObject {
public:
    AlertsShown() { qApp->installEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(watched);
            if (shown && shown->role() == QAccessible::AlertMessage)
                names.append(shown->text(QAccessible::Name));
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(TextRange)

// The editor in the running application, with the application's own wiring, driven through its
// window: a document opened from the folder list is edited, saved by the autosave and merges
// changes the sync writes; undo, the live word count, the title field, the margins and the
// reading time as the user meets them.
class EditorInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void openEditAutosaveMerge();
    void undoIsTheUsersOwnAcrossAMerge_data();
    void undoIsTheUsersOwnAcrossAMerge();
    void undoStepsAcrossLineSpacing_data();
    void undoStepsAcrossLineSpacing();
    void capitalsTypedWithShiftStayInOneUndoStep();
    void liveWordCountFollowsTypingAndMerges();
    void liveWordCountEqualsAFullCountAfterEachEdit_data();
    void liveWordCountEqualsAFullCountAfterEachEdit();
    void returnInTheTitleMovesIntoTheText_data();
    void returnInTheTitleMovesIntoTheText();
    void titleFieldIsNamedForTheDocument();
    void rightMarginClickMovesPastTheSelection_data();
    void rightMarginClickMovesPastTheSelection();
    void readingTimeShowsBesideTheTitleWhenEditingEnds();
    void readingTimeLeavesWhenScrollingEnds_data();
    void readingTimeLeavesWhenScrollingEnds();
    void textIsToldOfAMarginDrag();
    void aReopenedDocumentShowsItsTitleAndCaret();
    void keysBringAScrolledAwayCaretBackIntoSight();
    void aLinkAtTheScratchNameOfALongTextIsNeverWrittenThrough_data();
    void aLinkAtTheScratchNameOfALongTextIsNeverWrittenThrough();
    void aLongTextIsSoundWhileItsReadSettles_data();
    void aLongTextIsSoundWhileItsReadSettles();
    void typingGoesOnThroughANotice_data();
    void typingGoesOnThroughANotice();

private:
    shell::ApplicationViewController *root() const { return m_app.root(); }
    PathController *store() const { return m_app.store(); }
    // Opens a document holding bytes in the window and waits for its text.
    editor::FileViewController *open(const QString &name, const QByteArray &bytes);
    // The disk change the sync makes to path, reported as the sync reports it.
    void changeOnDisk(const QString &path, const QByteArray &bytes);

    RunningApplication m_app;
    shell::BrowserViewController *m_pane = nullptr;
};

void EditorInAppTest::initTestCase() {
    QVERIFY(m_app.launch());
    QVERIFY(m_app.showWindow());
}

void EditorInAppTest::cleanupTestCase() {
    m_app.terminate();
}

void EditorInAppTest::init() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    for (const QString &key : {shell::EnableLiveWordCountMode, shell::ReadingTimeEnabled,
                               shell::DetectLinksDefaultsKey, shell::LineHeightMultipleDefaultsKey})
        defaults.removeObject(key);
    RunningApplication::switchLinkDetection(false);
}

editor::FileViewController *EditorInAppTest::open(const QString &name, const QByteArray &bytes) {
    const QString path = store()->localRoot() + QLatin1Char('/') + name;
    if (!RunningApplication::writeBytes(path, bytes) || !root()->openItem(path, false))
        return nullptr;
    editor::FileViewController *editor = nullptr;
    const QString text = QString::fromUtf8(bytes);
    const bool shown = QTest::qWaitFor(
        [&] {
            editor = m_app.shownEditor(&m_pane);
            return editor && editor->path() == path && editor->fileView()->text() == text;
        },
        5000);
    return shown ? editor : nullptr;
}

void EditorInAppTest::changeOnDisk(const QString &path, const QByteArray &bytes) {
    QVERIFY(RunningApplication::writeBytes(path, bytes));
    store()->enqueuePathChangedNotification(path, ModifiedPathsKey);
}

void EditorInAppTest::openEditAutosaveMerge() {
    const QString folder = store()->localRoot() + QStringLiteral("/Drafts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Story.txt");
    QVERIFY(RunningApplication::writeBytes(path, "Once upon a time.\r\nThe end.\r\n"));

    QVERIFY(root()->openItem(folder, false));
    auto *list =
        qobject_cast<FolderViewController *>(root()->primaryBrowser()->currentItemViewController());
    QVERIFY(list);
    FolderView *table = list->folderView();
    QTRY_VERIFY(table->numberOfRows() == 1);
    QCOMPARE(table->row(0).name, QStringLiteral("Story"));
    list->didSelectRow(0);

    editor::FileViewController *editor = nullptr;
    QTRY_VERIFY((editor = m_app.shownEditor()));
    QCOMPARE(editor->path(), path);
    editor::FileView *view = editor->fileView();
    QTRY_COMPARE(view->text(), QStringLiteral("Once upon a time.\r\nThe end.\r\n"));

    view->becomeFirstResponder();
    view->setSelectedRange({28, 0});
    m_app.type(QStringLiteral(" Really."));
    QVERIFY(editor->session()->isAutosaveArmed());
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(path),
                              QByteArray("Once upon a time.\r\nThe end. Really.\r\n"), 6000);

    // The sync writes a newer version and reports it; the editor merges it in.
    changeOnDisk(path, "Once upon a long time.\r\nThe end. Really.\r\n");
    QTRY_COMPARE(view->text(), QStringLiteral("Once upon a long time.\r\nThe end. Really.\r\n"));
    QVERIFY(!editor->session()->hasUnsavedChanges());
}

// ---- Undo across a merge ----

void EditorInAppTest::undoIsTheUsersOwnAcrossAMerge_data() {
    QTest::addColumn<QString>("file");
    // Each edit: the offset to type at (of the text at that moment), then the text typed.
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("disk");
    // The view's text after the merge, then after each undo, back to the file as opened.
    QTest::addColumn<QStringList>("afterEachUndo");

    QTest::newRow("a paragraph added below two edits")
        << QStringLiteral("Alpha beta.\nGamma delta.\n")
        << Edits{{11, QStringLiteral(" one")}, {28, QStringLiteral(" two")}}
        << QStringLiteral("Alpha beta. one\nGamma delta. two\nEpsilon.\n")
        << QStringList{QStringLiteral("Alpha beta. one\nGamma delta. two\nEpsilon.\n"),
                       QStringLiteral("Alpha beta. one\nGamma delta.\nEpsilon.\n"),
                       QStringLiteral("Alpha beta.\nGamma delta.\nEpsilon.\n")};
    QTest::newRow("the title rewritten above an edit")
        << QStringLiteral("Title\n\nBody text.\n") << Edits{{17, QStringLiteral(" More.")}}
        << QStringLiteral("A New Title\n\nBody text. More.\n")
        << QStringList{QStringLiteral("A New Title\n\nBody text. More.\n"),
                       QStringLiteral("A New Title\n\nBody text.\n")};
    QTest::newRow("a carriage return among line feeds")
        << QStringLiteral("One.\nTwo.\n") << Edits{{4, QStringLiteral(" A")}}
        << QStringLiteral("One. A\nTwo.\rThree.\n")
        << QStringList{QStringLiteral("One. A\nTwo.\rThree.\n"),
                       QStringLiteral("One.\nTwo.\rThree.\n")};
    QTest::newRow("a paragraph removed between edits, CR LF")
        << QStringLiteral("One.\r\nTwo.\r\nThree.\r\n")
        << Edits{{4, QStringLiteral("!")}, {19, QStringLiteral("?")}}
        << QStringLiteral("One.!\r\nThree.?\r\n")
        << QStringList{QStringLiteral("One.!\r\nThree.?\r\n"),
                       QStringLiteral("One.!\r\nThree.\r\n"), QStringLiteral("One.\r\nThree.\r\n")};
    QTest::newRow("an edit of the user's rewritten")
        << QStringLiteral("One.\nTwo.\n")
        << Edits{{4, QStringLiteral(" Mine.")}, {15, QStringLiteral(" Also.")}}
        << QStringLiteral("One. Theirs.\nTwo. Also.\n")
        << QStringList{QStringLiteral("One. Theirs.\nTwo. Also.\n"),
                       QStringLiteral("One. Theirs.\nTwo.\n")};
}

void EditorInAppTest::undoIsTheUsersOwnAcrossAMerge() {
    QFETCH(QString, file);
    QFETCH(Edits, edits);
    QFETCH(QString, disk);
    QFETCH(QStringList, afterEachUndo);
    const QString name = QStringLiteral("Undo %1.txt").arg(QTest::currentDataTag());
    editor::FileViewController *editor = open(name, file.toUtf8());
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    for (const auto &[offset, text] : edits) {
        view->setSelectedRange({offset, 0});
        m_app.type(text);
    }
    // The edits are saved; then another device's change arrives on top of them.
    QString edited = file;
    for (const auto &[offset, text] : edits)
        edited.insert(offset, text);
    QCOMPARE(view->text(), edited);
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(editor->path()), edited.toUtf8(), 6000);
    const TextRange caret = view->selectedRange();
    changeOnDisk(editor->path(), disk.toUtf8());
    QTRY_COMPARE(view->text(), afterEachUndo.constFirst());
    // The caret stays by the text it was in.
    const QString beforeCaret = edited.left(caret.location).right(3);
    QCOMPARE(view->text().left(view->selectedRange().location).right(3), beforeCaret);

    // Undo takes back the user's own edits that the change left alone, never the change, and
    // stops at an edit the change rewrote.
    for (qsizetype step = 1; step < afterEachUndo.size(); ++step) {
        m_app.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->text(), afterEachUndo.at(step));
    }
    m_app.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->text(), afterEachUndo.constLast());
    for (qsizetype step = afterEachUndo.size() - 2; step >= 0; --step) {
        m_app.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->text(), afterEachUndo.at(step));
    }
    // What undo and redo leave is saved like any edit.
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(editor->path()), disk.toUtf8(), 6000);
}

void EditorInAppTest::undoStepsAcrossLineSpacing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Increase Line Height") << int(Qt::Key_3);
    QTest::newRow("Decrease Line Height") << int(Qt::Key_4);
}

// The line spacing keys change how the text is laid out, not the text: undo and redo step over
// the change to what was typed before and after it, and every line keeps the new spacing.
void EditorInAppTest::undoStepsAcrossLineSpacing() {
    QFETCH(int, key);
    editor::FileViewController *editor =
        open(QStringLiteral("Spacing %1.txt").arg(key), "First line.\nSecond line.\n");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    QTRY_VERIFY(view->isFirstResponder());
    view->setSelectedRange({11, 0});
    m_app.type(QStringLiteral(" typed"));
    const double before = view->lineSpacing();
    m_app.press(Qt::Key(key), Qt::ControlModifier);
    QTRY_VERIFY(view->lineSpacing() != before);
    const double spacing = view->lineSpacing();
    QTRY_VERIFY(view->isFirstResponder());
    m_app.type(QStringLiteral(" more"));
    const auto everyLineSpaced = [view, spacing] {
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().lineHeight() != spacing)
                return false;
        }
        return true;
    };
    const QStringList afterEachUndo{QStringLiteral("First line. typed more\nSecond line.\n"),
                                    QStringLiteral("First line. typed\nSecond line.\n"),
                                    QStringLiteral("First line.\nSecond line.\n")};
    QCOMPARE(view->text(), afterEachUndo.constFirst());
    for (qsizetype step = 1; step < afterEachUndo.size(); ++step) {
        m_app.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->text(), afterEachUndo.at(step));
        QVERIFY(everyLineSpaced());
    }
    for (qsizetype step = afterEachUndo.size() - 2; step >= 0; --step) {
        m_app.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->text(), afterEachUndo.at(step));
        QVERIFY(everyLineSpaced());
    }
    QCOMPARE(view->lineSpacing(), spacing);
}

// Words typed with their capitals, each a press of Shift around its key as a keyboard sends it:
// the Shift presses leave the run of typing going, so one Ctrl+Z takes all of it back and one
// Ctrl+Shift+Z brings it again.
void EditorInAppTest::capitalsTypedWithShiftStayInOneUndoStep() {
    editor::FileViewController *editor = open(QStringLiteral("Capitals.txt"), "Before.\n");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    QTRY_VERIFY(view->isFirstResponder());
    view->setSelectedRange({7, 0});
    const QString typed = QStringLiteral(" Hello World Again");
    for (const QChar key : typed) {
        // QTest sends the Shift key's press before the capital's and its release after.
        QTest::keyClick(QGuiApplication::focusWindow(), key.toLatin1(),
                        key.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
    const QString written = QStringLiteral("Before. Hello World Again\n");
    QCOMPARE(view->text(), written);
    m_app.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->text(), QStringLiteral("Before.\n"));
    m_app.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view->text(), written);
}

// ---- Live word count ----

void EditorInAppTest::liveWordCountFollowsTypingAndMerges() {
    platform::UserDefaults::standard().setBool(shell::EnableLiveWordCountMode, true);
    editor::FileViewController *editor =
        open(QStringLiteral("Counted.txt"), "One two three four five six seven.\n");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    shell::ApplicationView *rootView = root()->applicationView();
    QTRY_VERIFY(rootView->liveWordCountDisplay());
    QTRY_COMPARE(rootView->liveWordCountDisplay()->text(), QStringLiteral("7 | 35"));

    view->becomeFirstResponder();
    view->setSelectedRange({34, 0});
    m_app.type(QStringLiteral(" Eight nine."));
    QTRY_COMPARE(rootView->liveWordCountDisplay()->text(), QStringLiteral("9 | 47"));
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(editor->path()),
                              QByteArray("One two three four five six seven. Eight nine.\n"), 6000);

    // A change merged in from disk is counted too.
    changeOnDisk(editor->path(), "Zero. One two three four five six seven. Eight nine.\n");
    QTRY_COMPARE(view->text(), QStringLiteral("Zero. One two three four five six seven. Eight "
                                              "nine.\n"));
    QTRY_COMPARE(rootView->liveWordCountDisplay()->text(), QStringLiteral("10 | 53"));
    QCOMPARE(editor->totalWords(), QStringLiteral("10 | 53"));
}

void EditorInAppTest::liveWordCountEqualsAFullCountAfterEachEdit_data() {
    // Steps: "at N" puts the caret at N, "select N M" selects M units from N, "type T" types,
    // "paste T" pastes T over the selection, "delete" deletes the selection (or the character
    // before the caret), "undo" undoes.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("steps");
    const QByteArray three = "One two three.\nFour five.\n\nSix seven eight nine.\n";
    QTest::newRow("typing words and breaks")
        << three << QStringList{"at 8", "type ten ", "type eleven\ntwelve", "at 0", "type x"};
    QTest::newRow("typing joins two words")
        << three << QStringList{"at 4", "delete", "at 25", "type \n"};
    QTest::newRow("paste across paragraphs")
        << three << QStringList{"select 4 20", "paste alpha\n\nbeta gamma\ndelta", "undo"};
    QTest::newRow("delete across paragraphs, then undo")
        << three << QStringList{"select 10 18", "delete", "undo", "select 0 46", "delete", "undo"};
    QTest::newRow("undo of typing and paste")
        << three
        << QStringList{"at 14", "type zeta eta", "select 0 3", "paste theta iota", "undo", "undo"};
    QTest::newRow("non-ASCII") << QByteArray("Ça va très bien.\nНовый день. 東京 駅\n𝒳 𝒴 z\n")
                               << QStringList{
                                      "at 3", "type é ü", "select 15 10", "paste Grüße\nﬁn — ok",
                                      "undo", "at 0",     "type 😀 smile"};
    // Long enough to be counted on a worker while it loads; the paragraphs keep the counts made
    // there until they are edited, so a count off by one in each of them shows in the total.
    QByteArray longText;
    for (int paragraph = 0; longText.size() < 300 * 1024; ++paragraph) {
        longText += "Paragraph " + QByteArray::number(paragraph) + " of the long text";
        for (int word = 0; word < paragraph % 9; ++word)
            longText += " and-word " + QByteArray::number(word) + ",";
        longText += paragraph % 13 == 0 ? ".\n\n" : ".\n";
    }
    QTest::newRow("a long text, counted while it loads")
        << longText
        << QStringList{"at 10", "type more words ", "select 2000 90000", "paste one\ntwo three",
                       "undo"};
}

// However the text is edited, the count kept a paragraph at a time shows what counting the
// whole text anew gives.
void EditorInAppTest::liveWordCountEqualsAFullCountAfterEachEdit() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, steps);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    platform::UserDefaults::standard().setBool(shell::EnableLiveWordCountMode, true);
    editor::FileViewController *editor = open(
        QStringLiteral("Counted, %1.txt").arg(QString::fromLatin1(QTest::currentDataTag())), text);
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    shell::ApplicationView *rootView = root()->applicationView();
    view->becomeFirstResponder();
    const auto fullCount = [view] {
        const QString shown = view->text();
        quint64 words = 0;
        StringAdditions::statistics(shown, nullptr, &words, nullptr);
        return editor::FileViewController::liveWordCountText(words, quint64(shown.size()), false);
    };
    for (const QString &step : steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("at")) {
            view->setSelectedRange({rest.toLongLong(), 0});
            continue; // a caret move counts nothing
        }
        if (verb == QLatin1String("select")) {
            view->setSelectedRange({rest.section(QLatin1Char(' '), 0, 0).toLongLong(),
                                    rest.section(QLatin1Char(' '), 1, 1).toLongLong()});
            continue;
        }
        if (verb == QLatin1String("type")) {
            const QStringList lines = rest.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    m_app.press(Qt::Key_Return);
                m_app.type(lines.at(i));
            }
        } else if (verb == QLatin1String("paste")) {
            QApplication::clipboard()->setText(rest);
            m_app.press(Qt::Key_V, Qt::ControlModifier);
        } else if (verb == QLatin1String("delete")) {
            m_app.press(Qt::Key_Backspace);
        } else if (verb == QLatin1String("undo")) {
            m_app.press(Qt::Key_Z, Qt::ControlModifier);
        }
        QVERIFY2(rootView->liveWordCountDisplay(), qPrintable(step));
        QTRY_COMPARE(rootView->liveWordCountDisplay()->text(), fullCount());
        QCOMPARE(editor->totalWords(), fullCount());
    }
}

// ---- The title field ----

void EditorInAppTest::returnInTheTitleMovesIntoTheText_data() {
    QTest::addColumn<bool>("detectLinks");
    QTest::newRow("plain") << false;
    QTest::newRow("link mode") << true;
}

void EditorInAppTest::returnInTheTitleMovesIntoTheText() {
    QFETCH(bool, detectLinks);
    editor::FileViewController *editor =
        open(QStringLiteral("Titled %1.txt").arg(QTest::currentDataTag()), "See example.com.");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    RunningApplication::switchLinkDetection(detectLinks);
    QCOMPARE(view->isEditable(), !detectLinks);

    // Into the title for renaming, as the "Rename" command does, and back with Return.
    editor->rename(nullptr);
    auto *title = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(title);
    QCOMPARE(title->window(), m_app.window());
    m_app.press(Qt::Key_End);
    m_app.press(Qt::Key_Return);
    QTRY_VERIFY(view->isFirstResponder());
    QVERIFY(view->isEditable());
    view->setSelectedRange({16, 0});
    m_app.type(QStringLiteral(" Typed"));
    QCOMPARE(view->text(), QStringLiteral("See example.com. Typed"));
    QCOMPARE(QFileInfo(editor->path()).fileName(),
             QStringLiteral("Titled %1.txt").arg(QTest::currentDataTag()));
}

void EditorInAppTest::titleFieldIsNamedForTheDocument() {
    editor::FileViewController *editor = open(QStringLiteral("Named.txt"), "text");
    QVERIFY(editor);
    QWidget *titleView = m_pane->browserView()->titlebar()->pathViewWrapper();
    QVERIFY(titleView);
    auto *field = titleView->findChild<QLineEdit *>();
    QVERIFY(field);
    QCOMPARE(field->accessibleName(), QStringLiteral("Document title"));
    QCOMPARE(field->accessibleDescription(), QStringLiteral("Renames the document"));
    // The folder list beside it keeps its own.
    QWidget *folderTitle = root()->primaryBrowser()->browserView()->titlebar()->pathViewWrapper();
    QVERIFY(folderTitle && folderTitle != titleView);
    auto *folderField = folderTitle->findChild<QLineEdit *>();
    QVERIFY(folderField);
    QCOMPARE(folderField->accessibleName(), QStringLiteral("Folder title"));
}

// ---- Margins ----

void EditorInAppTest::rightMarginClickMovesPastTheSelection_data() {
    QTest::addColumn<TextRange>("selection");
    QTest::addColumn<qsizetype>("caret");
    QTest::newRow("caret") << TextRange{4, 0} << qsizetype(5);
    QTest::newRow("caret at the end") << TextRange{13, 0} << qsizetype(13);
    QTest::newRow("selection") << TextRange{4, 3} << qsizetype(8);
    QTest::newRow("selection to the end") << TextRange{8, 5} << qsizetype(8);
}

void EditorInAppTest::rightMarginClickMovesPastTheSelection() {
    QFETCH(TextRange, selection);
    QFETCH(qsizetype, caret);
    editor::FileViewController *editor =
        open(QStringLiteral("Margins %1.txt").arg(QTest::currentDataTag()), "one two three");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    view->setSelectedRange(selection);
    shell::BrowserView *pane = m_pane->browserView();
    shell::MarginScrollView *margin = pane->rightMarginScrollView();
    // A point of the right margin that the content does not cover.
    const QRect marginFrame = margin->geometry();
    const int contentRight = pane->contentWrapper()->geometry().right();
    const QPoint inPane((qMax(marginFrame.left(), contentRight + 1) + marginFrame.right()) / 2,
                        marginFrame.center().y());
    QWidget *hit = pane->childAt(inPane);
    QVERIFY(hit == margin || margin->isAncestorOf(hit));
    m_app.clickAt(pane, inPane);
    QTRY_COMPARE(view->selectedRange(), (TextRange{caret, 0}));
    QVERIFY(view->isFirstResponder());
}

// ---- Keeping the caret in sight ----

// A short document scrolled past its end with the wheel: Ctrl+Home puts the caret on the first
// line, which the view brings back into sight (the text edit alone thinks it shows it).
void EditorInAppTest::keysBringAScrolledAwayCaretBackIntoSight() {
    editor::FileViewController *editor =
        open(QStringLiteral("Scrolled.txt"), "First line.\nSecond line.\nThird line.\n");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    QTRY_VERIFY(view->isFirstResponder());
    m_app.press(Qt::Key_End, Qt::ControlModifier);
    QWidget *surface = view->textEdit()->viewport();
    const QPointF point = surface->rect().center();
    // Each turn as it reaches the text view, which owns the scrolling.
    const QTextCursor firstLine(view->document());
    for (int turn = 0; turn < 10 && caretInSight(view, firstLine); ++turn) {
        QWheelEvent down(point, surface->mapToGlobal(point), QPoint(), QPoint(0, -120 * 3),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &down);
        QTest::qWait(50);
    }
    QVERIFY(!caretInSight(view, firstLine));
    m_app.press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->selectedRange(), (TextRange{0, 0}));
    QTRY_VERIFY(caretInSight(view));
}

// ---- Reading time ----

void EditorInAppTest::readingTimeShowsBesideTheTitleWhenEditingEnds() {
    QString words;
    for (int i = 0; i < 450; ++i)
        words += QStringLiteral("word ");
    editor::FileViewController *editor = open(QStringLiteral("Long read.txt"), words.toUtf8());
    QVERIFY(editor);
    shell::BrowserView *pane = m_pane->browserView();
    QLabel *label = pane->statusLabel();
    editor->fileView()->becomeFirstResponder();
    QTRY_VERIFY(editor->fileView()->isFirstResponder());
    QVERIFY(!label->isVisible());

    // With the setting off, ending editing shows nothing.
    editor->rename(nullptr);
    QTRY_VERIFY(!editor->fileView()->isFirstResponder());
    QVERIFY(!label->isVisible());

    // With it on, editing that ends (the title takes the keyboard: "Rename") shows the time left.
    platform::UserDefaults::standard().setBool(shell::ReadingTimeEnabled, true);
    editor->fileView()->becomeFirstResponder();
    QTRY_VERIFY(editor->fileView()->isFirstResponder());
    editor->rename(nullptr);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("3 mins left"));

    // Past the title field's right end, in the title view's own terms, and whole in the pane.
    QWidget *titleView = pane->titlebar()->pathViewWrapper();
    const QRectF field = titleView->findChild<QLineEdit *>()->geometry();
    QCOMPARE(label->geometry(),
             QRect(int(field.x() + field.width() + 35), int(field.height()), 200, 50));
    const int textRight = label->x() + label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(textRight <= pane->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(textRight).arg(pane->width())));
}

void EditorInAppTest::readingTimeLeavesWhenScrollingEnds_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("wheel") << QStringLiteral("wheel");
    QTest::newRow("keys") << QStringLiteral("keys");
    QTest::newRow("margin drag") << QStringLiteral("margin drag");
}

// The time left shows while the text scrolls and leaves once it has stopped, whatever moved it.
void EditorInAppTest::readingTimeLeavesWhenScrollingEnds() {
    QFETCH(QString, road);
    QString lines;
    for (int i = 0; i < 300; ++i)
        lines += QStringLiteral("Line %1 of a long read.\n").arg(i);
    editor::FileViewController *editor =
        open(QStringLiteral("Scrolling %1.txt").arg(road), lines.toUtf8());
    QVERIFY(editor);
    platform::UserDefaults::standard().setBool(shell::ReadingTimeEnabled, true);
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    QTRY_VERIFY(view->isFirstResponder());
    shell::BrowserView *pane = m_pane->browserView();
    QLabel *label = pane->statusLabel();
    QVERIFY(!label->isVisible());
    const double top = view->contentOffset().y();

    if (road == QLatin1String("wheel")) {
        QWidget *surface = view->textEdit()->viewport();
        const QPointF point = surface->rect().center();
        QWheelEvent down(point, surface->mapToGlobal(point), QPoint(), QPoint(0, -120 * 3),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &down);
    } else if (road == QLatin1String("keys")) {
        m_app.press(Qt::Key_PageDown);
    } else {
        shell::MarginScrollView *margin = pane->leftMarginScrollView();
        QWindow *window = pane->window()->windowHandle();
        const QPoint start = margin->mapTo(pane->window(), margin->rect().center());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(window, start - QPoint(0, 40 * step));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 200));
    }
    QTRY_VERIFY(view->contentOffset().y() > top);
    QVERIFY(label->isVisible());
    QVERIFY(label->text().endsWith(QStringLiteral(" mins left")));
    QTRY_VERIFY(!label->isVisible());
}

// A drag of a margin, even one that has not moved the text yet, has the text view draw itself
// anew (its lined paper and gutter follow the drag).
void EditorInAppTest::textIsToldOfAMarginDrag() {
    editor::FileViewController *editor = open(QStringLiteral("Margin drag.txt"), "A few words.\n");
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    // Not being edited, so that no caret blinks in it.
    QVERIFY(!view->isFirstResponder());
    shell::MarginScrollView *margin = m_pane->browserView()->rightMarginScrollView();
    QWidget *top = margin->window();
    const QPoint start = margin->mapTo(top, margin->rect().center());
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::qWait(100);

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    view->textEdit()->viewport()->installEventFilter(&counter);
    // Sideways: the drag begins, the text does not move.
    QTest::mouseMove(top->windowHandle(), start + QPoint(3, 0));
    QTRY_VERIFY(counter.paints > 0);
    view->textEdit()->viewport()->removeEventFilter(&counter);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, start + QPoint(3, 0));
}

// A document left scrolled down opens again at its top: its title bar shows and so does the
// caret, where typing goes; nothing moves the text once it shows.
void EditorInAppTest::aReopenedDocumentShowsItsTitleAndCaret() {
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("Line %1 of a long read.\n").arg(i);
    editor::FileViewController *editor = open(QStringLiteral("Reopened.txt"), lines.toUtf8());
    QVERIFY(editor);
    const QString path = editor->path();
    editor::FileView *view = editor->fileView();
    QWidget *surface = view->textEdit()->viewport();
    const QPointF point = surface->rect().center();
    for (int turn = 0; turn < 5; ++turn) {
        QWheelEvent down(point, surface->mapToGlobal(point), QPoint(), QPoint(0, -120 * 3),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &down);
    }
    shell::Titlebar *titlebar = m_pane->browserView()->titlebar();
    QTRY_VERIFY(titlebar->geometry().bottom() < 0);
    QVERIFY(open(QStringLiteral("Another.txt"), "Something else.\n"));

    QVERIFY(root()->openItem(path, false));
    QTRY_VERIFY((editor = m_app.shownEditor(&m_pane)) && editor->path() == path &&
                editor->fileView()->textEquals(lines));
    view = editor->fileView();
    QSignalSpy moves(view->model(), &platform::ScrollModel::contentOffsetChanged);
    QVERIFY2(!moves.wait(1000), "the text moved after it showed");
    titlebar = m_pane->browserView()->titlebar();
    QVERIFY(titlebar->isVisible());
    QCOMPARE(titlebar->geometry().top(), 0);
    QVERIFY(caretInSight(view));
}

void EditorInAppTest::aLinkAtTheScratchNameOfALongTextIsNeverWrittenThrough_data() {
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("a symbolic link") << true;
    QTest::newRow("a hard link") << false;
}

// A long document's base lies in a scratch file of Kelvora's tmp folder. A link to another of the
// user's documents put at that file's name is never written through: the other document keeps its
// text, and every word typed is saved and merged from the base as before.
void EditorInAppTest::aLinkAtTheScratchNameOfALongTextIsNeverWrittenThrough() {
    QFETCH(bool, symbolic);
    const QByteArray letter = "A letter that no other text may overwrite.\n";
    const QString other = store()->localRoot() + QStringLiteral("/Letter.txt");
    QVERIFY(RunningApplication::writeBytes(other, letter));
    QString text;
    for (int line = 0; text.size() <= editor::BaseText::LongLength; ++line)
        text += QStringLiteral("Line %1 of a long draft.\n").arg(line);
    const QString path = store()->localRoot() + QStringLiteral("/Long.txt");
    QVERIFY(RunningApplication::writeBytes(path, text.toUtf8()));
    QVERIFY(root()->openItem(path, false));
    editor::FileViewController *editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((editor = m_app.shownEditor()) && editor->path() == path &&
                                 editor->fileView()->text() == text,
                             30000);
    // The base is settled once the text is on screen.
    QTRY_VERIFY(!editor->session()->isSettlingFirstRead());
    const QString scratch = editor->session()->baseScratchPath();
    QVERIFY(!scratch.isEmpty());
    QVERIFY(QFile::remove(scratch));
    if (symbolic)
        QVERIFY(QFile::link(other, scratch));
    else
        QCOMPARE(
            ::link(QFile::encodeName(other).constData(), QFile::encodeName(scratch).constData()),
            0);

    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    view->setSelectedRange({0, 0});
    const QString typed = QStringLiteral("Typed at the top. ");
    m_app.type(typed);
    QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(path), (typed + text).toUtf8(), 30000);
    QCOMPARE(RunningApplication::readBytes(other), letter);
    QCOMPARE(editor->session()->baseText(), std::optional<QString>(typed + text));

    // A change made on disk meanwhile merges with the next words typed, from that base.
    const QString theirs = text + QStringLiteral("Added at the end elsewhere.\n");
    changeOnDisk(path, (typed + theirs).toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(view->text(), typed + theirs, 30000);
    QCOMPARE(RunningApplication::readBytes(other), letter);
    QVERIFY(!editor->session()->hasUnsavedChanges());
}

void EditorInAppTest::aLongTextIsSoundWhileItsReadSettles_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("heldExactly");
    QTest::newRow("a keystroke") << "type" << true;
    QTest::newRow("a keystroke, the text not held exactly") << "type" << false;
    QTest::newRow("a sync merge") << "merge" << true;
    QTest::newRow("a sync merge, the text not held exactly") << "merge" << false;
    QTest::newRow("leaving the document") << "leave" << true;
    QTest::newRow("typing, then quitting at once") << "type and quit" << true;
    QTest::newRow("quitting") << "quit" << true;
}

// A long text shows before its read settles (the check that the editor holds exactly what was
// read, the base, the counts of its paragraphs). Whatever the user does first meets a settled
// read: typing is merged and saved from the read text, with a word count equal to a full count; a
// change the sync writes merges from it; leaving or quitting writes nothing. An editor that does
// not hold what was read saves none of it, says so and closes. The settling that follows the
// first paint is held here, so that each of these comes first.
void EditorInAppTest::aLongTextIsSoundWhileItsReadSettles() {
    QFETCH(QString, action);
    QFETCH(bool, heldExactly);
    platform::UserDefaults::standard().setBool(shell::EnableLiveWordCountMode, true);
    platform::TextView::holdSettlingAfterPaint(true);
    const auto release = qScopeGuard([] { platform::TextView::holdSettlingAfterPaint(false); });
    QString read;
    for (int line = 0; read.size() <= editor::DocumentSession::LongText; ++line)
        read += QStringLiteral("Line %1 of a long draft, with a few words more.\n").arg(line);
    const QString folder = store()->localRoot() + QStringLiteral("/Settling");
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()) +
                         QStringLiteral(".txt");
    QVERIFY(RunningApplication::writeBytes(path, read.toUtf8()));
    QVERIFY(root()->openItem(path, false));
    editor::FileViewController *editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((editor = m_app.shownEditor()) && editor->path() == path &&
                                 editor->fileView()->text() == read,
                             30000);
    QPointer<editor::FileViewController> shown(editor);
    editor::FileView *view = editor->fileView();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    QVERIFY(editor->session()->isSettlingFirstRead());
    if (!heldExactly) {
        // The editor lost a character of what it was given, unknown to the session.
        const QSignalBlocker unheard(view->textEdit());
        QTextCursor last(view->document());
        last.movePosition(QTextCursor::End);
        last.deletePreviousChar();
    }
    const QString other = folder + QStringLiteral("/Other.txt");
    QVERIFY(RunningApplication::writeBytes(other, "Another document.\n"));
    const auto everyFileOfTheFolder = [&folder] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    };
    const QStringList files = everyFileOfTheFolder();

    // No space: one would press the button of an alert that came up meanwhile.
    const QString typed = QStringLiteral("Typed,first.");
    const QString theirs = read + QStringLiteral("Added elsewhere.\n");
    if (action.startsWith(QLatin1String("type"))) {
        view->becomeFirstResponder();
        m_app.type(typed);
    } else if (action == QLatin1String("merge")) {
        changeOnDisk(path, theirs.toUtf8());
    } else if (action == QLatin1String("leave")) {
        QVERIFY(root()->openItem(other, false));
        QTRY_VERIFY(m_app.shownEditor() && m_app.shownEditor()->path() == other);
    }
    if (action.endsWith(QLatin1String("quit"))) {
        m_app.quit();
        const QString saved = action == QLatin1String("quit") ? read : typed + read;
        QCOMPARE(RunningApplication::readBytes(path), saved.toUtf8());
        QCOMPARE(everyFileOfTheFolder(), files);
        QVERIFY(m_app.launch());
        return;
    }

    if (!heldExactly) {
        // Told once, the editor closes, and the file keeps what it holds.
        QTRY_VERIFY(!shown || m_app.shownEditor() != shown);
        const QList<platform::Alert *> alerts = platform::Alert::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.constFirst()->message().contains(QStringLiteral("shown exactly")),
                 qPrintable(alerts.constFirst()->message()));
        QPointer<QWidget> alertView = alerts.constFirst()->view();
        QVERIFY(alerts.constFirst()->pressButton(QStringLiteral("OK")));
        QTRY_VERIFY(!alertView || !alertView->isVisible());
        QCOMPARE(RunningApplication::readBytes(path),
                 (action == QLatin1String("merge") ? theirs : read).toUtf8());
        QCOMPARE(everyFileOfTheFolder(), files);
        return;
    }
    if (action == QLatin1String("leave")) {
        QCOMPARE(RunningApplication::readBytes(path), read.toUtf8());
        QCOMPARE(everyFileOfTheFolder(), files);
        return;
    }
    if (action == QLatin1String("type")) {
        QVERIFY(!editor->session()->isSettlingFirstRead());
        QCOMPARE(view->text(), typed + read);
        QCOMPARE(editor->session()->baseText(), std::optional<QString>(read));
        quint64 words = 0;
        StringAdditions::statistics(typed + read, nullptr, &words, nullptr);
        QCOMPARE(view->wordCount(), words);
        QTRY_COMPARE_WITH_TIMEOUT(RunningApplication::readBytes(path), (typed + read).toUtf8(),
                                  30000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(view->text(), theirs, 30000);
        QVERIFY(!editor->session()->isSettlingFirstRead());
        QCOMPARE(editor->session()->baseText(), std::optional<QString>(theirs));
        QCOMPARE(RunningApplication::readBytes(path), theirs.toUtf8());
    }
    QVERIFY(!editor->session()->hasUnsavedChanges());
    QCOMPARE(everyFileOfTheFolder(), files);
    if (action == QLatin1String("type")) {
        // The undo history took the text as read before the first key: undo brings it back.
        m_app.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->text(), read);
    }
}

// ---- Notices while the user types ----

void EditorInAppTest::typingGoesOnThroughANotice_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("title");
    // The user turns to the notice with F6 and answers it with Return, rather than a click.
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("another program appends")
        << QStringLiteral("append") << QStringLiteral("“append.txt” Has a Conflict") << false;
    QTest::newRow("the sync brings a version that conflicts")
        << QStringLiteral("sync") << QStringLiteral("“sync.txt” Has a Conflict") << true;
    QTest::newRow("the settings mirror is damaged")
        << QStringLiteral("mirror") << QStringLiteral("Settings Damaged") << false;
    QTest::newRow("a save fails") << QStringLiteral("save")
                                  << QStringLiteral("“save.txt” Could Not Be Saved") << true;
}

// Something happens that the user must hear of while they type: the notice says so, and every
// key typed as it appears and after (Space and Return among them) goes on into the text, until
// the user turns to the notice and answers it; a screen reader announces it once.
void EditorInAppTest::typingGoesOnThroughANotice() {
    QFETCH(QString, cause);
    QFETCH(QString, title);
    QFETCH(bool, byKeyboard);
    // A document of its own for each row.
    const QString name = cause + QStringLiteral(".txt");
    const QString path = store()->localRoot() + QLatin1Char('/') + name;
    editor::FileViewController *editor = open(name, "First line.");
    QVERIFY(editor);
    QVERIFY(Notices::shown().isEmpty());
    editor::FileView *view = editor->fileView();
    view->becomeFirstResponder();
    m_app.press(Qt::Key_End, Qt::ControlModifier);
    const QString writing = RunningKelvora::focusedReading();
    QCOMPARE(writing, QStringLiteral("%1 Document contents").arg(int(QAccessible::EditableText)));
    const AlertsShown announced;

    m_app.type(QStringLiteral(" one"));
    if (cause == QLatin1String("append")) {
        // Another program adds a line at the end, where the user types; the autosave meets it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("\nFrom elsewhere.") > 0);
    } else if (cause == QLatin1String("sync")) {
        // The sync keeps the file's text in a copy, puts the other computer's in its place and
        // reports it.
        const QString copy = store()->localRoot() + QStringLiteral("/sync (conflict).txt");
        QVERIFY(QFile::copy(path, copy));
        platform::NotificationCenter::defaultCenter().post(
            ConflictCopyMadeNotification, store(), {{PathKey, path}, {ConflictPathKey, copy}});
        changeOnDisk(path, "First line, from the other computer.");
    } else if (cause == QLatin1String("mirror")) {
        QVERIFY(MirrorFile::write({{QStringLiteral("SortByDefaultsKey"), 1}}));
        QFile mirror(platform::CloudKeyValueStore::shared().filePath());
        QVERIFY(mirror.open(QIODevice::WriteOnly));
        QVERIFY(mirror.write("{\"SortByDefaultsKey\": \x01 garbled") > 0);
    } else {
        // The document becomes a link to a file elsewhere, which Kelvora never writes through.
        const QString target =
            m_app.sandbox().writeFile(QStringLiteral("Elsewhere/save.txt"), "First line.");
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
    }
    const Notices::Shown notice = Notices::waitFor(title, 10000);
    QVERIFY2(notice.row, qPrintable(Notices::titles().join(u'|')));
    if (title.endsWith(QLatin1String("Has a Conflict"))) {
        // One conflict, one copy, which the notice names.
        const QStringList copies =
            QDir(store()->localRoot()).entryList({cause + QStringLiteral(" (*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(notice.message.contains(QStringLiteral("“%1”").arg(copies.constFirst())),
                 qPrintable(notice.message));
    }

    m_app.type(QStringLiteral(" two\nthree"));
    QVERIFY2(view->text().contains(QStringLiteral("First line. one two\nthree")),
             qPrintable(view->text()));
    QCOMPARE(RunningKelvora::focusedReading(), writing);
    QCOMPARE(Notices::titles(), QStringList{title});
    QCOMPARE(announced.names, QStringList{title});

    // Answered on purpose, the notice goes, and the keyboard is in the text.
    if (byKeyboard) {
        m_app.press(Qt::Key_F6);
        QCOMPARE(RunningKelvora::focusedReading(),
                 QStringLiteral("%1 OK").arg(int(QAccessible::Button)));
        m_app.press(Qt::Key_Return);
        QTRY_VERIFY(Notices::shown().isEmpty());
    } else {
        QVERIFY(Notices::answer(notice, QStringLiteral("OK")));
    }
    QCOMPARE(RunningKelvora::focusedReading(), writing);
    m_app.type(QStringLiteral(" four"));
    QVERIFY2(m_app.shownEditor()->fileView()->text().contains(QStringLiteral("three four")),
             qPrintable(m_app.shownEditor()->fileView()->text()));
    QCOMPARE(announced.names, QStringList{title});
}

QTEST_MAIN(EditorInAppTest)
#include "tst_editorinapp.moc"
