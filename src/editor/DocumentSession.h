#pragma once

#include "components/textdiff/Merge3.h"
#include "editor/BaseText.h"
#include "editor/Clock.h"
#include "editor/RecoveryReserve.h"
#include "folders/browser/Document.h"
#include "platform/Error.h"
#include "shell/support/StringAdditions.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace editor {

class DocumentStore;

// The text the user edits, as a document session reads it and merges into it.
class EditedText {
public:
    virtual ~EditedText() = default;
    virtual QString text() const = 0;
    virtual bool textEquals(const QString &text) const = 0;
    virtual qsizetype textLength() const { return text().size(); }
    // Puts newText in place of oldText (the text held now), the user's selection following its
    // text. A change from elsewhere, never undone by the user: with keepHistory the user's own
    // steps stay undoable across it, else newText is a new text with no history (a first load).
    virtual void replaceText(const QString &oldText, const QString &newText, bool keepHistory) = 0;
    // The window that shows the text lets a save ask for a sync of its folder (its spinner flag).
    virtual bool savesMayAskForSync() const { return true; }
    // Whoever shows the text settles a long first read once it is on screen
    // (DocumentSession::firstReadShown()); otherwise the pass that reads it settles it.
    virtual bool settlesLongReadsLater() const { return false; }
    // The view that shows the text (null while there is none): the user's window is its window.
    virtual QWidget *shownIn() const { return nullptr; }
};

// One open document apart from the screen that shows it. It keeps the text where it belongs:
// a document of the Documents folder in its file (read, merged with what changed on disk, written
// three seconds after the last change, reported to the document store), an outside document in
// its document object (handed every change; it saves itself).
//
// The base is the text last read from or written to the file, so a failed write leaves the edits
// unsaved and nothing is ever merged twice. A merge that is not clean goes to a conflict copy
// beside the file, which the session follows.
//
// A document that the store moves (the sync follows a rename or a move made elsewhere) is followed
// by the first pass after the move, whether or not the store's report of it has arrived: the file
// gone from its old name is never taken for a file gone, and its text stays in the view.
//
// Edits are never dropped. A file that vanishes, turns into a folder or cannot be read any more
// while edits are unsaved, a document that cannot be changed in its place (read-only), and a
// text that cannot be saved when the editor leaves, all go to a recovery copy: beside the file,
// else at the top of Documents, else in the user's cache or runtime folder. The session follows
// the copy, and says where it is; when no place takes it, it says that too, and the text stays.
// Room for that copy is kept in advance on Documents' disk (RecoveryReserve), the size of the text
// (one share for the document, whichever sessions show it), so that a disk that is full as the
// user leaves still takes it.
//
// The session reports what the user must hear of through its signals; it shows nothing itself.
class DocumentSession : public QObject {
    Q_OBJECT

public:
    static constexpr int AutosaveDelayMs = 3000;
    // A first read this long (in UTF-16 units) shows before it settles.
    static constexpr qsizetype LongText = 256 * 1024;

    // text is what the user edits (it outlives the session's use of it); store receives the save
    // reports (none: saves are not reported); clock runs the autosave.
    DocumentSession(const QString &path, EditedText *text, DocumentStore *store = nullptr,
                    Clock *clock = nullptr, QObject *parent = nullptr);
    ~DocumentSession() override;

    // Where the text is kept.
    QString path() const { return m_path; }
    // The document moved (renamed, moved by the sync, into another window's conflict copy): its
    // text is kept at path from now on.
    void setPath(const QString &path);
    // Another window's session of the same text met a conflict and goes on in copy: this one
    // goes on there too (moved() says so).
    void followInto(const QString &copy);
    // What the user edits.
    EditedText *editedText() const { return m_text; }

    // A document kept outside the Documents folder: its document object (taken over) holds the
    // text; the session never writes or reports its file. Set before the first pass.
    bool isOutside() const { return m_outside; }
    void setOutside(bool outside) { m_outside = outside; }
    Document *outsideDocument() const { return m_outsideDocument; }
    void setOutsideDocument(Document *document);

    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isAutosaveArmed() const { return m_autosaveTimer != 0; }
    // The text as it stood at the end of the last pass; none before the first, or when it
    // cannot be read back.
    std::optional<QString> baseText() const {
        return m_unsettledRead ? m_unsettledRead : m_base.read();
    }
    // Whether a first pass has read the document (its base may still be settling).
    bool hasBase() const { return m_base.isSet() || m_unsettledRead; }
    // Whether the long text the first pass read shows before it has settled: the check that
    // the text edited holds it exactly, and making it the base, wait for settleFirstRead().
    bool isSettlingFirstRead() const { return m_unsettledRead.has_value(); }
    // Settles the first read: checks that the text edited holds it exactly and makes it the
    // base. Every pass, and the base given from elsewhere, settle first. A text edited that does
    // not hold what was read is never saved over the file: the session closes, unreadable.
    void settleFirstRead();
    // The scratch file that keeps a long base out of memory; empty while there is none.
    QString baseScratchPath() const { return m_base.scratchPath(); }
    StringAdditions::TextEncoding encoding() const { return m_encoding; }
    // True once the document's file has gone with nothing unsaved: the session keeps nothing more.
    bool isClosed() const { return m_closed; }
    // The last error a save met (cleared by the next save).
    platform::Error lastSaveError() const { return m_lastSaveError; }

    // The user changed the text: unless it is back to the base, it is unsaved and, for a file,
    // saved three seconds after the last change; an outside document gets it at once.
    void textChanged();
    // The user left the text: it is saved at once.
    void editingEnded();
    // The load, merge and save pass (an outside document: its merge).
    void syncWithDisk();
    // A failed save is tried again (the application went to the background).
    void retryFailedSave();
    // Saves from now on in UTF-8, which holds every character, and saves at once.
    void saveAsUtf8();
    void cancelAutosave();
    // Keeps the text before the screen lets it go: saved, or else in a recovery copy. False when
    // the text could be kept nowhere (notKept() said so).
    bool keepTextBeforeLeaving();
    // Another window's session of the same file wrote text to it, which this one's text was
    // carried to as well: that is the base now, and nothing is left to save when the text is it.
    // That session's pass took in what came from elsewhere, and told of it.
    void fileWrittenElsewhere(const QString &text);
    // The sync could not merge the file's text with what came from the other side, and kept it
    // in copy before the other side's text took its place. The pass that takes that text in
    // tells of it once: otherVersionTakenIn() where it merges with the text, else conflicted()
    // with the text going on in that same copy (while it holds the base: the words the sync
    // kept), so that one conflict makes one copy.
    void fileKeptInSyncCopy(const QString &copy);
    // Saves the text, then hands file the path of the file that holds it (null when there is
    // none, with the error when one was met).
    void withSavedFile(std::function<void(const QString &file, const platform::Error &error)> then);

    // Hands the text to the outside document and marks it changed.
    void saveToCloud();
    // Takes in what changed elsewhere, stores the text and closes the outside document; closed
    // hears whether the text is stored (when not, saveFailed() said why and it stays open).
    void closeOutsideDocument(std::function<void(bool closed)> closed = {});

    // The text after the changes from base to diskText met the user's viewText, and whether
    // they met cleanly. When they do not, the user's text comes back unchanged.
    static textdiff::MergeResult mergedText(const QString &base, const QString &diskText,
                                            const QString &viewText);

Q_SIGNALS:
    // The text is kept at path from now on (a conflict copy, a recovery copy, the document's
    // new name once the store moved it).
    void moved(const QString &path);
    // What changed on disk could not be merged with the text: the text goes on in copy, while
    // original keeps what is on disk.
    void conflicted(const QString &original, const QString &copy);
    // What the sync brought from elsewhere merged with the text, which now shows it; the text
    // as it was is kept in copy (see fileKeptInSyncCopy()).
    void otherVersionTakenIn(const QString &file, const QString &copy);
    // The file went, or cannot be read, with nothing unsaved.
    void fileGone();
    // The file is there but cannot be read as text (not text, too large, not readable), with
    // nothing unsaved: the session is closed.
    void unreadable(const platform::Error &error);
    // A pass ended with the text and the file in step as far as they can be.
    void synced();
    // The first pass showed a long text and its settling is owed (settleFirstRead()), best once
    // the text is on screen and at the latest before the text changes.
    void firstReadShown();
    // The document's file holds text: this session wrote it there, or read it in, as it came
    // from elsewhere.
    void wrote(const QString &text);
    // A save failed; the text stays unsaved.
    void saveFailed(const platform::Error &error);
    // A save failed because the file's encoding cannot hold the text: saveAsUtf8() would do.
    void encodingTooNarrow(const platform::Error &error);
    // The text that could not be kept at original is in copy; reason says why.
    void keptInRecoveryCopy(const QString &original, const QString &copy,
                            const platform::Error &reason);
    // The text of original could be kept nowhere: it is only in the editor.
    void notKept(const QString &original, const platform::Error &error);
    // The outside document was read (its text can be edited), or could not be read at all.
    void outsideDocumentRead();
    void outsideDocumentUnreadable(const platform::Error &error);

private:
    // How a pass ended: it ran, it stopped short (closed, a conflict without a copy name), or
    // it had to keep the text in a recovery copy and found no place for it.
    enum class PassEnd { Done, Stopped, CopyFailed };

    PassEnd pass();
    // Takes the path the store has just moved the document to, before its report arrives.
    void followMoveByTheStore();
    bool readDisk(QString *diskText, platform::Error *failure);
    bool mergeDiskText(const QString &diskText);
    // Where the text goes on after a merge that is not clean: syncCopy (the sync's copy of the
    // file, or empty) while it holds the base, else a new conflict copy; null (with the error)
    // when none can be had.
    QString conflictCopyPath(const QString &syncCopy, platform::Error *error) const;
    // Shows the text of a first read in the empty text edited; a long one settles later.
    void showFirstRead(const QString &diskText);
    // The text edited holds exactly what was read, which is the base from now on.
    void takeReadAsBase(const QString &read);
    // Whether text is what the base holds (the empty text before the first pass).
    bool isBase(const QString &text) const;
    // The merge of changed into the view's text from the base.
    textdiff::MergeResult mergeFromBase(const QString &changed, const QString &viewText) const;
    void replaceText(const QString &oldText, const QString &newText);
    bool saveText(QString *writtenText, platform::Error *error);
    // Tells of a failed save, or keeps the text in a recovery copy at once when saving again
    // could not help (the document cannot be changed in its place); false when that copy found
    // no place.
    bool handleSaveFailure(const platform::Error &error);
    bool keepInRecoveryCopy(const platform::Error &reason);
    void reportSaved(const QString &path, bool created);
    void reportFailure(const platform::Error &error);
    // Keeps room in advance for a recovery copy of text.
    void keepRoomFor(const QString &text);

    // The outside document's road.
    void mergeOutsideDocument(std::function<void(bool opened)> then = {});
    void takeOutsideDocumentText();
    void keepOutsideVersion(const QString &contents);
    bool keepOutsideTextBeforeLeaving();

    QString m_path;
    EditedText *m_text;
    DocumentStore *m_store;
    Clock *m_clock;
    Clock::TimerId m_autosaveTimer = 0;
    bool m_outside = false;
    bool m_hasUnsavedChanges = false;
    BaseText m_base;
    // The text of the first read while it shows unsettled; it is the base once settled.
    std::optional<QString> m_unsettledRead;
    StringAdditions::TextEncoding m_encoding = StringAdditions::TextEncoding::UTF8;
    // The file began with a UTF-8 byte-order mark, which the reader drops from the text.
    bool m_byteOrderMark = false;
    // The user chose the encoding to save in; the one the file is read in no longer decides.
    bool m_encodingChosen = false;
    // The permissions of the file as last read (-1 before): its conflict and recovery copies are
    // never more open, even once it is gone.
    int m_fileMode = -1;
    platform::Error m_lastSaveError;
    // The copy the sync kept of the file's text, until a pass takes in what replaced it.
    QString m_syncCopy;
    bool m_closed = false;
    // A pass is running: the ways out it may trigger do not start another.
    bool m_inPass = false;
    // The text is being kept on the way out: a failed save is not reported, the recovery
    // copy's report says it all.
    bool m_leaving = false;
    QPointer<Document> m_outsideDocument;
    bool m_outsideDocumentRead = false;
    // The outside document's text last kept in a recovery copy, so it is kept once.
    std::optional<QString> m_recoveredOutsideText;
    RecoveryReserve::Share m_recoveryRoom;
};

} // namespace editor
