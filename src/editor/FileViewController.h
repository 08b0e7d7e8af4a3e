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
class DocumentStore;
class FileSearchController;
class FileView;

// The editing screen of one document. It shows the document that its DocumentSession keeps (the
// file's text, saved three seconds after the last change and merged with what changed on disk;
// or an outside document's), and tells the user what the session reports: failed saves, recovery
// copies, conflict copies. It wires the text view to the search, the live word count, the
// snippet expansion, text drops, the title menu and the word tools; DocumentExporter prints,
// exports and mails.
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

    // The live word count text for counts of the whole text or of a selection.
    static QString liveWordCountText(quint64 words, quint64 characters, bool selection);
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
    // How the editor tells the user of what happened to a text it could not save: in an alert,
    // or (its window going away) only in the log.
    enum class Notice { Alert, LogOnly };

    // EditedText: what the session reads and merges into.
    QString text() const override;
    bool textEquals(const QString &text) const override;
    qsizetype textLength() const override;
    void replaceText(const QString &oldText, const QString &newText, bool keepHistory) override;
    bool savesMayAskForSync() const override;
    bool settlesLongReadsLater() const override { return true; }

    void connectSession();
    // The editors of the same document in the other windows of this process. Each shows the
    // same text: what changes here is carried into them at once, as a change from elsewhere
    // (never undone there), and what one writes is the base of all, so that no window's save
    // meets another's as a conflict.
    QList<FileViewController *> siblings() const;
    // This editor's siblings as if it showed path.
    QList<FileViewController *> editorsShowing(const QString &path) const;
    void carryTextToSiblings();
    // A sibling's merge kept the shared text in copy: this editor goes on there as well.
    void followInto(const QString &copy);
    // The editor that tells the user of what happened to the shared text: the one in the active
    // window, else this one.
    FileViewController *teller();
    void detachTextExpander();
    // Keeps the text on the way out; false when it could be kept nowhere.
    bool keepTextBeforeLeaving(Notice notice);
    void watchWindow();
    static bool isKeyInput(const QEvent *event);
    // An alert stands over the editor's window, waiting for an answer.
    bool alertStandsOver() const;
    // The root controller that shows the editor's alerts.
    shell::ApplicationViewController *alertRootController();
    void presentError(const platform::Error &error);
    void presentSaveFailure(const platform::Error &error);
    // Tells what the reserve has to say (RecoveryReserve::takeNews()).
    void tellRecoveryRoomNews();
    // When the text found no place: at a save (the window stays as it is), or as the window was
    // to close (it stays open).
    enum class NotKeptAt { Save, Close, SessionEnd };
    void presentNotKept(const platform::Error &error, NotKeptAt when);
    void offerToSaveAsUtf8(const platform::Error &error);
    // The text is laid out taller than the editor can measure: kept, and closed with word why.
    void closeTextTooTallToShow();
    void presentRecoveryNotice(const QString &originalPath, const QString &copyPath,
                               const platform::Error &reason);
    // Which text a conflict left in the editor: the user's own (the editor's merge kept it in a
    // copy), or the other side's (the sync kept the user's in a copy).
    enum class ConflictShows { Yours, Theirs };
    // Tells the user at once which text the window shows, where the other is kept, and offers to
    // open that one.
    void presentConflictNotice(ConflictShows shows, const QString &original, const QString &copy);
    // Has the notice presented, in the window the user is in, once the pass is over.
    void tellOfConflict(ConflictShows shows, const QString &original, const QString &copy);
    void requestLiveWordCount();
    // The outside document's road.
    shell::ApplicationViewController *outsideRootController();
    // The host of the window the editor shows in (none before it is in one).
    shell::WindowHost *windowHost();
    void installDoneButton();
    void closeOutsideDocument(bool leave);
    void leaveOutsideDocument();

    DocumentSession *m_session;
    DocumentExporter *m_exporter;
    FileSearchController *m_searchController;
    std::unique_ptr<snippets::TextViewExpansionController> m_textExpander;
    QString m_totalWords;
    // The window whose closing the editor watches (its own).
    QPointer<QWidget> m_watchedWindow;
    // How the session's reports reach the user while the editor keeps its text on the way out.
    Notice m_notice = Notice::Alert;
    // Saving as UTF-8 was offered since the editor last appeared.
    bool m_utf8Offered = false;
    // A failed save was told of, and no save has succeeded since.
    bool m_saveFailureShown = false;
    // The text was found too tall to show, and the editor is on its way out.
    bool m_tooTallToShow = false;
};

} // namespace editor
