#pragma once

#include "components/textdiff/Merge3.h"
#include "editor/Clock.h"
#include "editor/FileViewDelegate.h"
#include "editor/LiveWordCounter.h"
#include "folders/browser/Document.h"
#include "platform/Error.h"
#include "platform/ui/text/TextView.h"
#include "shell/ItemViewController.h"
#include "shell/support/StringAdditions.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace shell {
class ApplicationViewController;
}

namespace shell {
class ApplicationViewController;
class MenuView;
} // namespace shell

namespace snippets {
class TextViewExpansionController;
}

namespace editor {

class DocumentStore;
class FileSearchController;
class FileView;

// The editing screen of one document of the Documents folder. It loads the file, saves the text
// three seconds after the last change, merges changes that reached the file on disk into the
// text (a three-way merge; a conflict copy beside the file when the merge is not clean), reports
// every save to the document store and asks for a sync of the file's folder.
//
// The text last read from or written to the file is the merge base, so a failed write leaves
// the edits in the view and nothing is ever merged twice. A change merged in from disk is one
// step of the view's undo history, which keeps the user's edits before it.
//
// Edits are never dropped: a file that vanishes, turns into a folder or cannot be read any more
// while edits are unsaved gets them in a recovery copy beside it, and when the editor leaves (it
// is closed, its window closes, the application quits, it goes away) with text it cannot save,
// that text goes to a recovery copy beside the file, or in the Documents folder when that folder
// takes none, and the editor says where. A text that its file's encoding cannot hold is offered
// to be saved as UTF-8.
class FileViewController : public shell::ItemViewController,
                           public platform::TextViewDelegate,
                           public FileViewDelegate {
    Q_OBJECT

public:
    // store receives the save reports (none: saves are not reported); clock runs the autosave.
    explicit FileViewController(const QString &path, DocumentStore *store = nullptr,
                                Clock *clock = nullptr, QObject *parent = nullptr);
    ~FileViewController() override;

    static constexpr int AutosaveDelayMs = 3000;

    FileView *fileView();

    // The editor's own copy of the document-kind marker. A document opened by path is local;
    // "NEWCLOUD" puts the editor on the road of an outside document (setTaskDocument).
    QString syncViewString() const { return m_syncViewString; }
    void setSyncViewString(const QString &marker) { m_syncViewString = marker; }

    // The document kept outside the Documents folder that this editor edits (taken over). Its
    // text goes to it at every change; it saves itself, and "Done" (goDBVC) closes it.
    Document *taskDocument() const { return m_taskDocument; }
    void setTaskDocument(Document *document);
    void saveToCloud();
    void goDBVC(QObject *sender = nullptr) override;
    // Closes the outside document and leaves the editor, without a sender.
    void dismissAVC();

    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isAutosaveArmed() const { return m_autosaveTimer != 0; }
    std::optional<QString> lastFileContents() const { return m_lastFileContents; }
    StringAdditions::TextEncoding stringEncoding() const { return m_stringEncoding; }
    // The last live word count text ("1,024 | 5,880", or "(12 | 61)" for a selection).
    QString totalWords() const { return m_totalWords; }
    // True once the editor has let its document go (file gone, unreadable).
    bool isClosed() const { return m_closed; }
    // The last error a save met (also shown through the root controller when there is one).
    platform::Error lastSaveError() const { return m_lastSaveError; }

    // The load, merge and save pass.
    void syncViewWithDisk(bool animated) override;
    // Saves the text before the editor leaves; a text that cannot be saved goes to a recovery
    // copy, and the editor follows that copy. The application's termination reaches it through
    // every open editor.
    void saveBeforeLeaving() override;
    void closeEditor();
    void scheduleAutosave();
    void cancelAutosave();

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

    // The search field, the search-and-replace bar and the steps through the matches.
    FileSearchController *searchController() const { return m_searchController; }

    // Takes away the snippet expansion controller in place, then, while expansion is on, puts a
    // new one in front of the text view's delegate.
    void textExpanderEnabledChanged();
    snippets::TextViewExpansionController *textExpander() const { return m_textExpander.get(); }

    // The live word count text for counts of the whole text or of a selection.
    static QString liveWordCountText(quint64 words, quint64 characters, bool selection);
    // The text after the changes from base to diskText met the user's viewText, and whether
    // they met cleanly. When they do not, the user's text comes back unchanged.
    static textdiff::MergeResult mergedText(const QString &base, const QString &diskText,
                                            const QString &viewText);
    // Where a position of oldText lies in newText, through the differences of the two.
    static qsizetype shiftedPosition(const QString &oldText, const QString &newText,
                                     qsizetype position);
    // The replacements of ranges of oldText that turn it into newText.
    static QList<platform::TextReplacement> replacementsBetween(const QString &oldText,
                                                                const QString &newText);

    // ---- Title menu, export and word tools ----
    // Fills the shared popup menu with the editor's commands.
    void pathViewPopupMenuView(shell::TitleFieldController *controller) override;
    // Runs the command of the row tagged tag (EditorTitleMenu).
    void pathViewPopupMenuViewChoice(const QString &tag);
    // Prints the text after the print dialog.
    void print(QObject *sender) override;
    // Opens a new message in the mail program with the text and the document attached.
    void emailD(QObject *sender) override;
    // Saves a copy of the document where the user chooses.
    void exportDocument(QObject *sender) override;
    // Writes the text as a PDF where the user chooses.
    void exportAsPDF(QObject *sender);
    // Opens the document with the desktop's application for it.
    void openIn(QObject *sender) override;
    // Words, paragraphs and characters of the sender text view's selection or whole text.
    void showWordCount(QObject *sender) override;
    // Shows the words of the last lookup to replace the selected word with.
    void showSynonyms(QObject *sender) override;
    shell::MenuView *buildSynonymsMenuView();
    void replaceWordBySynonym(shell::MenuView *menu);
    // The last PDF written.
    QUrl exportFileUrl() const { return m_exportFileUrl; }

protected:
    void loadView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How the editor tells where a text it could not save was kept.
    enum class Notice { Alert, LogOnly };

    bool isLocalDocument() const;
    void detachTextExpander();
    bool readDisk(QString *diskText);
    bool mergeDiskText(const QString &diskText);
    bool writeText(const QString &path, const QString &text, bool *created, platform::Error *error);
    static bool writeBytes(const QString &path, const QByteArray &bytes, bool *created,
                           platform::Error *error);
    bool saveViewText(QString *writtenText);
    void saveFailed(const platform::Error &error);
    void offerToSaveAsUtf8(const platform::Error &error);
    void saveAsUtf8();
    void reportSaved(const QString &path, bool created);
    void presentError(const platform::Error &error);
    void retryFailedSave();
    void keepTextBeforeLeaving(Notice notice);
    void keepInRecoveryCopy(Notice notice);
    // Writes text as UTF-8 to a new copy beside originalPath, else in the Documents folder; the
    // copy's path, or a null string with *error.
    static QString writeRecoveryCopy(const QString &originalPath, const QString &text,
                                     platform::Error *error);
    void presentRecoveryNotice(const QString &originalPath, const QString &copyPath,
                               const platform::Error &reason);
    void requestLiveWordCount();
    void showLiveWordCount(const LiveWordCounter::Counts &counts);
    // Puts newText in place of the view's oldText as one undoable edit (as the whole text when
    // there is no history to keep), with selection (of oldText) following.
    void replaceViewText(const QString &oldText, const QString &newText,
                         platform::TextRange selection);
    // The outside document's road.
    shell::ApplicationViewController *outsideRootController();
    void mergeOutsideDocument(std::function<void(bool opened)> then = {});
    void takeOutsideDocumentText();
    void outsideDocumentFailedToOpen();
    void keepOutsideVersion(const QString &contents);
    void keepOutsideTextBeforeLeaving(Notice notice);
    void installDoneButton();
    void closeOutsideDocument(bool leave);
    void leaveOutsideDocument();

    DocumentStore *m_store;
    Clock *m_clock;
    FileSearchController *m_searchController;
    std::unique_ptr<snippets::TextViewExpansionController> m_textExpander;
    bool m_hasUnsavedChanges = false;
    Clock::TimerId m_autosaveTimer = 0;
    std::optional<QString> m_lastFileContents;
    StringAdditions::TextEncoding m_stringEncoding = StringAdditions::TextEncoding::UTF8;
    // The file began with a UTF-8 byte-order mark, which the reader drops from the text.
    bool m_byteOrderMark = false;
    qsizetype m_nextSelectionStart = -1;
    qsizetype m_nextSelectionEnd = -1;
    QString m_syncViewString;
    QString m_totalWords;
    LiveWordCounter *m_wordCounter = nullptr;
    platform::Error m_lastSaveError;
    bool m_closed = false;
    bool m_inPass = false;
    // Set while the editor keeps its text on the way out: a failed save is not shown then, the
    // recovery copy's notice says it all.
    bool m_leaving = false;
    Notice m_leavingNotice = Notice::Alert;
    // The user chose the encoding to save in; the one the file is read in no longer decides.
    bool m_encodingChosen = false;
    // Saving as UTF-8 was offered since the editor last appeared.
    bool m_utf8Offered = false;
    // The outside document's text last kept in a recovery copy, so it is kept once.
    std::optional<QString> m_recoveredOutsideText;
    QPointer<Document> m_taskDocument;
    bool m_taskDocumentRead = false;

    // Title menu, export and word tools.
    shell::ApplicationViewController *toolsRootController();
    void presentAlert(const QString &title, const QString &message);
    QWidget *dialogParent();
    // Saves the text shown, then hands over the file that holds it (a null path when it could
    // not be saved).
    void withSavedDocument(std::function<void(const QString &file)> then);
    void chooseExportPlace(const QString &source);
    QUrl m_exportFileUrl;
};

} // namespace editor
