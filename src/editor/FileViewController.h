#pragma once

#include "editor/Clock.h"
#include "editor/DocumentSession.h"
#include "editor/FileViewDelegate.h"
#include "platform/Error.h"
#include "platform/ui/text/TextView.h"
#include "shell/ItemViewController.h"
#include "shell/WindowHost.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

class Document;

namespace shell {
class ApplicationViewController;
class MenuView;
} // namespace shell

namespace snippets {
class TextViewExpansionController;
}

namespace editor {

class DocumentExporter;
class DocumentNotices;
class DocumentStore;
class FileSearchController;
class FileView;

// The editing screen of one document. It shows the document that its DocumentSession keeps (the
// file's text, saved three seconds after the last change and merged with what changed on disk;
// or an outside document's); DocumentNotices tells the user what the session reports (failed
// saves, recovery copies, conflict copies), and DocumentSiblings keeps the text one with the
// other windows that show the document. It wires the text view to the search, the live word
// count, the snippet expansion, text drops, the title menu and the word tools; DocumentExporter
// prints, exports and mails.
//
// The text is kept whenever the editor lets it go: the editor disappears or goes away, its
// view goes, its window closes, the application quits. Where the text can be kept nowhere, the
// window does not close and the editor says why.
class FileViewController : public shell::ItemViewController,
                           public platform::TextViewDelegate,
                           public FileViewDelegate,
                           private EditedText {
    Q_OBJECT

public:
    // store receives the save reports (none: saves are not reported); clock runs the autosave.
    explicit FileViewController(const QString &path, DocumentStore *store = nullptr,
                                Clock *clock = nullptr, QObject *parent = nullptr);
    ~FileViewController() override;

    FileView *fileView();
    // The document shown.
    DocumentSession *session() const { return m_session; }
    DocumentNotices *notices() const { return m_notices; }
    DocumentExporter *exporter() const { return m_exporter; }

    // The editor's own copy of the kind of document it edits. A document opened by path is
    // local; Outside puts the editor on the road of an outside document (setTaskDocument).
    shell::WindowHost::DocumentKind syncViewString() const;
    void setSyncViewString(shell::WindowHost::DocumentKind kind);

    // The document kept outside the Documents folder that this editor edits (taken over). Its
    // text goes to it at every change; it saves itself, and "Done" (goDBVC) closes it.
    Document *taskDocument() const { return m_session->outsideDocument(); }
    void setTaskDocument(Document *document) { m_session->setOutsideDocument(document); }
    void saveToCloud() { m_session->saveToCloud(); }
    void goDBVC(QObject *sender = nullptr) override;
    // Closes the outside document and leaves the editor, without a sender.
    void dismissAVC() override;

    // The last live word count text ("1,024 | 5,880", or "(12 | 61)" for a selection).
    QString totalWords() const { return m_totalWords; }

    // The load, merge and save pass.
    void syncViewWithDisk(bool animated) override;
    // Keeps the text before the editor leaves; the application's termination reaches it through
    // every open editor.
    void saveBeforeLeaving() override;
    // Leaves the editor when its file has gone or cannot be read.
    void closeEditor();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLoad() override;

    // platform::TextViewDelegate
    void textViewDidChange(platform::TextView *textView) override;
    void textViewDidEndEditing(platform::TextView *textView) override;
    bool textViewCanHandleDrop(platform::TextView *textView, const QMimeData *data) override;
    void textViewPerformDrop(platform::TextView *textView, const QMimeData *data) override;
    // FileViewDelegate: the view's last moment with its text.
    void fileViewWillBeDestroyed(QObject *sender) override;

    // FileViewDelegate
    void rename(QObject *sender) override { ItemViewController::rename(sender); }
    void syncDirectory(QObject *sender) override { ItemViewController::syncDirectory(sender); }
    shell::BrowserViewController *browserViewController() const override {
        return ItemViewController::browserViewController();
    }
    void keyCommandBeginSearch(QObject *sender) override;
    void searchPreviousMatch() override;
    void searchNextMatch() override;
    void exitSearch(QObject *sender) override;
    void print(QObject *sender) override;
    void emailD(QObject *sender) override;
    void exportDocument(QObject *sender) override;
    void openIn(QObject *sender) override;
    // Words, paragraphs and characters of the sender text view's selection or whole text.
    void showWordCount(QObject *sender) override;
    // Shows the words of the last lookup to replace the selected word with.
    void showSynonyms(QObject *sender) override;

    // The search field, the search-and-replace bar and the steps through the matches.
    FileSearchController *searchController() const { return m_searchController; }

    // Takes away the snippet expansion controller in place, then, while expansion is on, puts a
    // new one in front of the text view's delegate.
    void textExpanderEnabledChanged();
    snippets::TextViewExpansionController *textExpander() const { return m_textExpander.get(); }

    // The live word count text for counts of the whole text or of a selection, and the same
    // in words, as a screen reader reads it.
    static QString liveWordCountText(quint64 words, quint64 characters, bool selection);
    static QString liveWordCountReading(quint64 words, quint64 characters, bool selection);
    // Where a position of oldText lies in newText, through the differences of the two.
    static qsizetype shiftedPosition(const QString &oldText, const QString &newText,
                                     qsizetype position);
    // The replacements of ranges of oldText that turn it into newText.
    static QList<platform::TextReplacement> replacementsBetween(const QString &oldText,
                                                                const QString &newText);

    // ---- Title menu and word tools ----
    // Fills the shared popup menu with the editor's commands.
    void pathViewPopupMenuView(shell::TitleFieldController *controller) override;
    // Runs the command of the row tagged tag (EditorTitleMenu).
    void pathViewPopupMenuViewChoice(const QString &tag);
    shell::MenuView *buildSynonymsMenuView();
    void replaceWordBySynonym(shell::MenuView *menu);

    // shell::PathViewControllerDelegate: a rename moves the document.
    void pathViewDidChangePath(shell::TitleFieldController *controller, const QString &from,
                               const QString &to) override;

protected:
    void loadView() override;
    void itemMoved(const QString &oldPath) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How the editor leaves its text: telling the user of what happens to it, or (its window
    // going away) quietly, only in the log.
    enum class Leaving { Telling, Quietly };

    // EditedText: what the session reads and merges into.
    QString text() const override;
    bool textEquals(const QString &text) const override;
    qsizetype textLength() const override;
    void replaceText(const QString &oldText, const QString &newText, bool keepHistory) override;
    bool savesMayAskForSync() const override;
    bool settlesLongReadsLater() const override { return true; }
    QWidget *shownIn() const override;

    void connectSession();
    void detachTextExpander();
    // Keeps the text on the way out; false when it could be kept nowhere.
    bool keepTextBeforeLeaving(Leaving leaving);
    void watchWindow();
    static bool isKeyInput(const QEvent *event);
    // An alert stands over the editor's window, waiting for an answer.
    bool alertStandsOver() const;
    // The root controller that shows the editor's alerts.
    shell::ApplicationViewController *alertRootController();
    // The text is laid out taller than the editor can measure: kept, and closed with word why.
    void closeTextTooTallToShow();
    void requestLiveWordCount();
    // The outside document's road.
    shell::ApplicationViewController *outsideRootController();
    // The host of the window the editor shows in (none before it is in one).
    shell::WindowHost *windowHost();
    void installDoneButton();
    void closeOutsideDocument(bool leave);
    void leaveOutsideDocument();

    DocumentSession *m_session;
    DocumentNotices *m_notices = nullptr;
    DocumentExporter *m_exporter;
    FileSearchController *m_searchController;
    std::unique_ptr<snippets::TextViewExpansionController> m_textExpander;
    QString m_totalWords;
    // The window whose closing the editor watches (its own).
    QPointer<QWidget> m_watchedWindow;
    // The text was found too tall to show, and the editor is on its way out.
    bool m_tooTallToShow = false;
};

} // namespace editor
