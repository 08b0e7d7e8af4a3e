#pragma once

#include "platform/Error.h"
#include "platform/ui/NoticeBar.h"

#include <QObject>
#include <QScopedValueRollback>
#include <QString>

#include <functional>

namespace shell {
class ApplicationViewController;
}

namespace editor {

class DocumentSession;

// What the user hears of one open document. What happened without the user asking (a save that
// failed, text kept in a recovery copy or nowhere, a conflict, an encoding that cannot hold the
// text) is a notice in the window the user is in, which never takes the keys being typed
// (platform::NoticeBar); what answers a step of the user's (a document that cannot be shown, a
// window that cannot close) is an alert over the document's window. The session reports; this
// tells.
class DocumentNotices : public QObject {
    Q_OBJECT

public:
    // The root controller that shows the alerts of the document's window (null: none shows).
    using RootLookup = std::function<shell::ApplicationViewController *()>;

    DocumentNotices(DocumentSession *session, RootLookup alertRoot, QObject *parent = nullptr);

    // While one lives, what the session reports goes to the log alone (quiet: the text is kept on
    // the way out of a window that is going away), or is told (not quiet).
    class Quiet {
    public:
        Quiet(DocumentNotices &notices, bool quiet)
            : m_rollback(notices.m_quiet, quiet) {}

    private:
        QScopedValueRollback<bool> m_rollback;
    };
    // The document shows again: saving it in UTF-8 may be offered again.
    void appeared() { m_utf8Offered = false; }

    // Where the text found no place: at a save (a notice), or as the window was to close or the
    // desktop session to end (an alert: the window stays open).
    enum class NotKeptAt { Save, Close, SessionEnd };
    void tellNotKept(const platform::Error &error, NotKeptAt when);
    // Why a step of the user's cannot be done.
    void tellError(const platform::Error &error);

private:
    void connectSession();
    // The notices of the window the user is in among those that show the document; null when
    // none is in a window.
    platform::NoticeBar *noticeBar() const;
    void post(platform::NoticeBar::Notice notice);
    QString documentName() const;
    void tellSaveFailure(const platform::Error &error);
    // Tells what the room kept for unsaved text has to say (RecoveryReserve::takeNews()).
    void tellRecoveryRoomNews();
    void offerToSaveAsUtf8(const platform::Error &error);
    void tellKeptInRecoveryCopy(const QString &original, const QString &copy,
                                const platform::Error &reason);
    // Which text a conflict left in the window: the user's own (the merge kept it in a copy), or
    // the other side's (the sync kept the user's in a copy).
    enum class ConflictShows { Yours, Theirs };
    // Says which text the window shows, where the other is kept, and offers to open that one.
    void tellOfConflict(ConflictShows shows, const QString &original, const QString &copy);

    DocumentSession *m_session;
    RootLookup m_alertRoot;
    bool m_quiet = false;
    // Saving as UTF-8 was offered since the document last showed.
    bool m_utf8Offered = false;
    // A failed save was told of, and no save has succeeded since.
    bool m_saveFailureShown = false;
};

} // namespace editor
