#include "editor/DocumentNotices.h"

#include "editor/DocumentFiles.h"
#include "editor/DocumentSession.h"
#include "editor/DocumentSiblings.h"
#include "editor/RecoveryReserve.h"
#include "folders/FolderServices.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace editor {

DocumentNotices::DocumentNotices(DocumentSession *session, RootLookup alertRoot, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_alertRoot(std::move(alertRoot)) {
    connectSession();
}

void DocumentNotices::connectSession() {
    connect(m_session, &DocumentSession::synced, this, [this] {
        if (!m_session->lastSaveError())
            m_saveFailureShown = false;
        // What the pass met of the room kept for the text, once the pass has told of its own
        // failures.
        QTimer::singleShot(0, this, &DocumentNotices::tellRecoveryRoomNews);
    });
    connect(m_session, &DocumentSession::saveFailed, this, &DocumentNotices::tellSaveFailure);
    connect(m_session, &DocumentSession::encodingTooNarrow, this,
            &DocumentNotices::offerToSaveAsUtf8);
    connect(m_session, &DocumentSession::keptInRecoveryCopy, this,
            &DocumentNotices::tellKeptInRecoveryCopy);
    connect(m_session, &DocumentSession::notKept, this,
            [this](const QString &, const platform::Error &error) {
                if (m_session->isOutside())
                    tellSaveFailure(error);
                else if (!std::exchange(m_saveFailureShown, true))
                    tellNotKept(error, NotKeptAt::Save);
            });
    connect(m_session, &DocumentSession::conflicted, this,
            [this](const QString &original, const QString &copy) {
                tellOfConflict(ConflictShows::Yours, original, copy);
            });
    connect(m_session, &DocumentSession::otherVersionTakenIn, this,
            [this](const QString &file, const QString &copy) {
                tellOfConflict(ConflictShows::Theirs, file, copy);
            });
}

platform::NoticeBar *DocumentNotices::noticeBar() const {
    const QWidget *shown = DocumentSiblings::teller(m_session)->editedText()->shownIn();
    platform::Window *window = platform::Window::windowOf(shown);
    return window ? window->noticeBar() : nullptr;
}

void DocumentNotices::post(platform::NoticeBar::Notice notice) {
    if (m_quiet)
        return;
    if (platform::NoticeBar *bar = noticeBar())
        bar->post(std::move(notice));
}

QString DocumentNotices::documentName() const {
    return QFileInfo(m_session->path()).fileName();
}

void DocumentNotices::tellError(const platform::Error &error) {
    if (!error)
        return;
    if (shell::ApplicationViewController *root = m_alertRoot ? m_alertRoot() : nullptr)
        root->presentError(error);
}

void DocumentNotices::tellSaveFailure(const platform::Error &error) {
    // Told once: the next saves of the file, failing alike, leave the user typing until one
    // succeeds.
    if (!m_session->isOutside() && std::exchange(m_saveFailureShown, true))
        return;
    post({tr("“%1” Could Not Be Saved").arg(documentName()),
          error.description(),
          {{QStringLiteral("OK")}},
          QStringLiteral("save:") + m_session->path()});
}

void DocumentNotices::tellRecoveryRoomNews() {
    // Not while a failed save has its say: that the text was not saved says more than that no
    // room is kept for it.
    if (m_quiet || !noticeBar() || m_session->lastSaveError())
        return;
    for (const platform::Error &news : RecoveryReserve::takeNews())
        post({tr("Room for Unsaved Text"), news.description()});
}

void DocumentNotices::tellNotKept(const platform::Error &error, NotKeptAt when) {
    // Told: the saves that fail alike after it (the autosave still armed) say nothing more.
    m_saveFailureShown = true;
    QString message;
    switch (when) {
    case NotKeptAt::Save:
        message = tr("The text could be saved nowhere, not even in a copy, so it is only in this "
                     "window. Make room on the disk, or copy the text elsewhere.");
        break;
    case NotKeptAt::Close:
        message = tr("The text could be saved nowhere, not even in a copy, so it is only in this "
                     "window, which stays open. Make room on the disk, or copy the text "
                     "elsewhere.");
        break;
    case NotKeptAt::SessionEnd:
        message = tr("The session is ending (a logout or a shutdown), and the text could be saved "
                     "nowhere, not even in a copy: it is only in this window, and it is lost when "
                     "%1 is ended. Copy the text elsewhere now.")
                      .arg(QCoreApplication::applicationName());
        break;
    }
    if (error)
        message = error.description() + QStringLiteral("\n\n") + message;
    const QString title = tr("“%1” Could Not Be Saved").arg(documentName());
    if (when == NotKeptAt::Save) {
        post({title, message, {}, QStringLiteral("save:") + m_session->path()});
        return;
    }
    // The user is closing the window or leaving the desktop: that step is answered at once.
    shell::ApplicationViewController *root = m_alertRoot ? m_alertRoot() : nullptr;
    if (!root)
        return;
    auto *alert = new platform::Alert(title, message);
    alert->addAction(QStringLiteral("OK"));
    root->presentViewController(alert, true);
}

void DocumentNotices::offerToSaveAsUtf8(const platform::Error &error) {
    if (m_utf8Offered || m_quiet || !noticeBar())
        return;
    m_utf8Offered = true;
    QPointer<DocumentNotices> self(this);
    post({tr("Save “%1” as UTF-8?").arg(documentName()),
          error.description() + QStringLiteral("\n\n") +
              tr("UTF-8 holds every character. Until the document is saved, its text stays "
                 "unsaved here."),
          {{tr("Not Now")},
           {tr("Save as UTF-8"),
            [self] {
                if (!self)
                    return;
                self->m_utf8Offered = false;
                self->m_session->saveAsUtf8();
            }}},
          QStringLiteral("utf8:") + m_session->path()});
}

void DocumentNotices::tellKeptInRecoveryCopy(const QString &original, const QString &copy,
                                             const platform::Error &reason) {
    const QString name = QFileInfo(original).fileName();
    const QFileInfo kept(copy);
    const QString where = tr("Your text is kept in “%1” in the folder %2.")
                              .arg(kept.fileName(), QDir::toNativeSeparators(kept.absolutePath()));
    QString title = tr("“%1” Could Not Be Saved").arg(name);
    QString message = reason ? reason.description() + QStringLiteral("\n\n") + where : where;
    if (DocumentFiles::cannotBeChangedInPlace(reason)) {
        title = tr("“%1” Cannot Be Changed").arg(name);
        message = tr("“%1” cannot be changed in its place: the file, its folder or its disk is "
                     "read-only.")
                      .arg(name) +
                  QStringLiteral("\n\n") + where + QLatin1Char(' ') +
                  tr("What you type is saved there from now on.");
    }
    post({title, message});
}

void DocumentNotices::tellOfConflict(ConflictShows shows, const QString &original,
                                     const QString &copy) {
    platform::NoticeBar *bar = noticeBar();
    if (m_quiet || !bar)
        return;
    const QString name = QFileInfo(original).fileName();
    const QFileInfo kept(copy);
    const QString where = QDir::toNativeSeparators(kept.absolutePath());
    QString message;
    QString openTitle;
    QString other;
    if (shows == ConflictShows::Yours) {
        message = tr("“%1” was changed elsewhere while you were writing, and the changes could not "
                     "be merged with yours. This window shows your version, now kept in “%2” in "
                     "the folder %3. The other version stays in “%1”.")
                      .arg(name, kept.fileName(), where);
        openTitle = tr("Open Other Version");
        other = original;
    } else {
        message = tr("Another computer changed “%1”, and its changes could not be merged with "
                     "yours. This window now shows the other computer’s version, with those of "
                     "your changes that could be placed. Your version is kept in “%2” in the "
                     "folder %3.")
                      .arg(name, kept.fileName(), where);
        openTitle = tr("Open Your Version");
        other = copy;
    }
    // The version is opened in the window the notice stands in.
    QPointer<shell::ApplicationViewController> root(FolderServices::rootController(bar));
    bar->post({tr("“%1” Has a Conflict").arg(name),
               message,
               {{QStringLiteral("OK")}, {openTitle, [root, other] {
                                             if (root)
                                                 root->openItem(other, true);
                                         }}}});
}

} // namespace editor
