#include "editor/FileViewController.h"

#include "components/snippets/TextViewExpansionController.h"
#include "components/textdiff/TextDiff.h"
#include "editor/DocumentExporter.h"
#include "editor/DocumentFiles.h"
#include "editor/EditorSettings.h"
#include "editor/FileSearchController.h"
#include "editor/FileView.h"
#include "editor/RecoveryReserve.h"
#include "folders/FolderServices.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/LiveSettings.h"
#include "shell/ShellKeys.h"
#include "shell/WindowTitles.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/TextViewAdditions.h"
#include "shell/views/Titlebar.h"
#include "store/SyncController.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace editor {

namespace {

// Every editor of the process, for the windows that show one document.
QList<QPointer<FileViewController>> &openEditors() {
    static QList<QPointer<FileViewController>> editors;
    return editors;
}

// Set while a text is carried from one window's editor into the others'.
bool carryingText = false;

} // namespace

FileViewController::FileViewController(const QString &path, DocumentStore *store, Clock *clock,
                                       QObject *parent)
    : shell::ItemViewController(Kind::File, path, parent)
    , m_session(new DocumentSession(path, this, store, clock, this))
    , m_exporter(new DocumentExporter(this, m_session))
    , m_searchController(new FileSearchController(this)) {
    setSearchViewController(m_searchController->searchViewController());
    openEditors().append(this);
    connectSession();
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &FileViewController::saveBeforeLeaving);
        // The session ends Kelvora without waiting for its windows: the text is kept while this
        // window can still say that it could not be.
        if (platform::Application *shared = platform::Application::shared()) {
            connect(shared, &platform::Application::sessionEnding, this, [this](bool *keptNowhere) {
                if (keepTextBeforeLeaving(Notice::LogOnly))
                    return;
                *keptNowhere = true;
                presentNotKept(m_session->lastSaveError(), NotKeptAt::SessionEnd);
            });
        }
        if (auto *gui = qobject_cast<QGuiApplication *>(application)) {
            connect(gui, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) {
                        if (state != Qt::ApplicationActive && isViewLoaded())
                            m_session->retryFailedSave();
                    });
        }
    }
}

FileViewController::~FileViewController() {
    saveBeforeLeaving();
    openEditors().removeAll(this);
    openEditors().removeAll(nullptr);
    m_session->cancelAutosave();
    detachTextExpander();
    if (isViewLoaded()) {
        fileView()->setDelegate(nullptr);
        fileView()->setFileDelegate(nullptr);
    }
}

void FileViewController::connectSession() {
    // The session re-points itself to a conflict or recovery copy: the title, the remembered
    // open file and the user activity follow.
    connect(m_session, &DocumentSession::moved, this,
            [this](const QString &path) { setPath(path); });
    connect(m_session, &DocumentSession::wrote, this, [this](const QString &text) {
        for (FileViewController *sibling : siblings())
            sibling->m_session->fileWrittenElsewhere(text);
    });
    connect(m_session, &DocumentSession::synced, this, [this] {
        if (!m_session->lastSaveError())
            m_saveFailureShown = false;
        shell::ItemViewController::syncViewWithDisk(false);
        // What the pass met of the room kept for the text, once the pass has told of its own
        // failures.
        QTimer::singleShot(0, this, &FileViewController::tellRecoveryRoomNews);
    });
    connect(m_session, &DocumentSession::conflicted, this,
            [this](const QString &original, const QString &copy) {
                // One conflict makes one copy: the other windows' editors of the document, which
                // show the same text, go on in it too.
                for (FileViewController *sibling : editorsShowing(original))
                    sibling->followInto(copy);
                shell::WindowTitles::refreshSoon();
                tellOfConflict(ConflictShows::Yours, original, copy);
            });
    connect(m_session, &DocumentSession::otherVersionTakenIn, this,
            [this](const QString &file, const QString &copy) {
                tellOfConflict(ConflictShows::Theirs, file, copy);
            });
    // The sync kept this document's text in a copy, as the other computer's comes in: the pass
    // that takes that in tells of it, once, as what the window then shows.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ConflictCopyMadeNotification, [this](const platform::Notification &notification) {
            const QString file = notification.userInfo.value(PathKey).toString();
            if (!m_session->isOutside() && !file.isEmpty() &&
                QDir::cleanPath(file) == QDir::cleanPath(path()))
                m_session->fileKeptInSyncCopy(
                    notification.userInfo.value(ConflictPathKey).toString());
        });
    connect(m_session, &DocumentSession::fileGone, this, &FileViewController::closeEditor);
    // The user asked for this document: say why it does not open rather than closing in silence.
    connect(m_session, &DocumentSession::unreadable, this, [this](const platform::Error &error) {
        // What shows is not the file's text: nothing typed may land in it on the way out.
        if (isViewLoaded())
            fileView()->setEditingLocked(true);
        presentError(error);
        closeEditor();
    });
    // A long text shows first; its read settles once it is on screen, or before it changes.
    connect(m_session, &DocumentSession::firstReadShown, this, [this] {
        QPointer<DocumentSession> session(m_session);
        fileView()->settleLater([session] {
            if (session)
                session->settleFirstRead();
        });
    });
    connect(m_session, &DocumentSession::saveFailed, this, &FileViewController::presentSaveFailure);
    connect(m_session, &DocumentSession::encodingTooNarrow, this,
            &FileViewController::offerToSaveAsUtf8);
    connect(m_session, &DocumentSession::keptInRecoveryCopy, this,
            [this](const QString &original, const QString &copy, const platform::Error &reason) {
                // One text kept makes one copy: the other windows' editors of the document that
                // show the same text go on in it too, with nothing left to keep.
                const QString text = fileView()->text();
                for (FileViewController *sibling : editorsShowing(original)) {
                    if (sibling->fileView()->text() != text)
                        continue;
                    sibling->followInto(copy);
                    sibling->m_session->fileWrittenElsewhere(text);
                }
                if (m_notice == Notice::Alert)
                    presentRecoveryNotice(original, copy, reason);
            });
    connect(m_session, &DocumentSession::notKept, this,
            [this](const QString &, const platform::Error &error) {
                if (m_notice != Notice::Alert)
                    return;
                if (m_session->isOutside())
                    presentError(error);
                else if (!std::exchange(m_saveFailureShown, true))
                    presentNotKept(error, NotKeptAt::Save);
            });
    connect(m_session, &DocumentSession::outsideDocumentRead, this, [this] {
        if (isViewLoaded())
            fileView()->setEditingLocked(false);
    });
    connect(m_session, &DocumentSession::outsideDocumentUnreadable, this,
            [this](const platform::Error &error) {
                // Nothing of the file is shown, and nothing typed could be stored in it: no road
                // of the view (margin clicks, links, the title's return key) may make it
                // editable.
                fileView()->setEditingLocked(true);
                presentError(error);
            });
}

FileView *FileViewController::fileView() {
    return static_cast<FileView *>(view());
}

shell::WindowHost::DocumentKind FileViewController::syncViewString() const {
    return m_session->isOutside() ? shell::WindowHost::DocumentKind::Outside
                                  : shell::WindowHost::DocumentKind::Local;
}

void FileViewController::setSyncViewString(shell::WindowHost::DocumentKind kind) {
    m_session->setOutside(kind == shell::WindowHost::DocumentKind::Outside);
}

// ---- The text the session keeps ----

bool FileViewController::savesMayAskForSync() const {
    return shell::WindowHost::bringSyncSpinnerViewSeenFrom(
        isViewLoaded() ? const_cast<FileViewController *>(this)->view() : nullptr);
}

QString FileViewController::text() const {
    return const_cast<FileViewController *>(this)->fileView()->text();
}

bool FileViewController::textEquals(const QString &text) const {
    return const_cast<FileViewController *>(this)->fileView()->textEquals(text);
}

qsizetype FileViewController::textLength() const {
    return const_cast<FileViewController *>(this)->fileView()->textLength();
}

void FileViewController::replaceText(const QString &oldText, const QString &newText,
                                     bool keepHistory) {
    FileView *textView = fileView();
    const platform::TextRange selection = textView->selectedRange();
    const qsizetype start = shiftedPosition(oldText, newText, selection.location);
    const qsizetype end = qMax(start, shiftedPosition(oldText, newText, selection.end()));
    textView->setContentOffset(QPointF(0, -textView->model()->contentInset().top()));
    textView->setScrollEnabled(false);
    textView->setSelectedRange({0, 0});
    if (keepHistory)
        textView->changeText(replacementsBetween(oldText, newText), newText);
    else
        textView->loadText(newText);
    textView->setScrollEnabled(true);
    const qsizetype length = textView->textLength();
    const qsizetype from = qBound(qsizetype(0), start, length);
    const qsizetype to = qBound(from, end, length);
    textView->setSelectedRange({from, to - from});
    textView->scrollRangeToVisible({from, to - from});
    // A text just loaded is counted once its paragraphs' counts are in.
    if (textView->isSettling()) {
        QPointer<FileViewController> self(this);
        textView->settleLater([self] {
            if (self)
                self->requestLiveWordCount();
        });
    } else {
        requestLiveWordCount();
    }
    carryTextToSiblings();
}

// ---- One document in several windows ----

QList<FileViewController *> FileViewController::siblings() const {
    return editorsShowing(path());
}

QList<FileViewController *> FileViewController::editorsShowing(const QString &path) const {
    QList<FileViewController *> found;
    if (m_session->isOutside() || m_session->isClosed())
        return found;
    const QString file = QDir::cleanPath(path);
    for (FileViewController *editor : openEditors()) {
        // An editor not loaded yet reads the file itself at its first pass.
        if (editor && editor != this && editor->isViewLoaded() && editor->m_session->hasBase() &&
            !editor->m_session->isOutside() && !editor->m_session->isClosed() &&
            QDir::cleanPath(editor->path()) == file)
            found.append(editor);
    }
    return found;
}

void FileViewController::carryTextToSiblings() {
    if (carryingText || !isViewLoaded())
        return;
    const QList<FileViewController *> others = siblings();
    if (others.isEmpty())
        return;
    const QScopedValueRollback<bool> carrying(carryingText, true);
    const QString text = fileView()->text();
    for (FileViewController *sibling : others) {
        const QString before = sibling->fileView()->text();
        if (before == text)
            continue;
        // As a merge comes in: the sibling's own steps stay undoable across it.
        sibling->replaceText(before, text, true);
        // Its session hears of it as of typing, so that it saves what it shows.
        sibling->m_session->textChanged();
    }
}

void FileViewController::followInto(const QString &copy) {
    m_session->setPath(copy);
    setPath(copy);
}

FileViewController *FileViewController::teller() {
    // Where the user is: the window that has the keys, when one of them shows the document.
    if (!isViewLoaded() || !view()->window()->isActiveWindow()) {
        for (FileViewController *sibling : siblings()) {
            if (sibling->view()->window()->isActiveWindow())
                return sibling;
        }
    }
    return this;
}

QList<platform::TextReplacement> FileViewController::replacementsBetween(const QString &oldText,
                                                                         const QString &newText) {
    QList<platform::TextReplacement> replacements;
    qsizetype oldAt = 0;
    bool open = false;
    for (const textdiff::Change &change : textdiff::diff(oldText, newText)) {
        if (change.operation == textdiff::Operation::Equal) {
            oldAt += change.text.size();
            open = false;
            continue;
        }
        if (!open) {
            replacements.append({{oldAt, 0}, QString()});
            open = true;
        }
        platform::TextReplacement &current = replacements.last();
        if (change.operation == textdiff::Operation::Delete) {
            current.range.length += change.text.size();
            oldAt += change.text.size();
        } else {
            current.text += change.text;
        }
    }
    return replacements;
}

qsizetype FileViewController::shiftedPosition(const QString &oldText, const QString &newText,
                                              qsizetype position) {
    if (position <= 0 || oldText.isEmpty())
        return 0;
    if (oldText == newText)
        return position;
    qsizetype oldAt = 0;
    qsizetype newAt = 0;
    for (const textdiff::Change &change : textdiff::diff(oldText, newText)) {
        const qsizetype length = change.text.size();
        switch (change.operation) {
        case textdiff::Operation::Equal:
            if (position <= oldAt + length)
                return newAt + (position - oldAt);
            oldAt += length;
            newAt += length;
            break;
        case textdiff::Operation::Delete:
            if (position < oldAt + length)
                return newAt;
            oldAt += length;
            break;
        case textdiff::Operation::Insert:
            newAt += length;
            break;
        }
    }
    return qMin(newAt, newText.size());
}

// ---- The document's path ----

void FileViewController::pathViewDidChangePath(shell::TitleFieldController *controller,
                                               const QString &from, const QString &to) {
    shell::ItemViewController::pathViewDidChangePath(controller, from, to);
    m_session->setPath(to);
    shell::WindowTitles::refreshSoon();
}

void FileViewController::itemMoved(const QString &oldPath) {
    Q_UNUSED(oldPath);
    m_session->setPath(path());
    shell::WindowTitles::refreshSoon();
}

// ---- View life cycle ----

void FileViewController::loadView() {
    auto *fileView = new FileView;
    fileView->setDelegate(this);
    fileView->setFileDelegate(this);
    // The text a screen reader lands on, which takes the focus, carries the name.
    fileView->textEdit()->setAccessibleName(
        QCoreApplication::translate("FileViewController", "Document contents"));
    setView(fileView);
    // It learns which window is its own once it is shown there.
    fileView->installEventFilter(this);
    fileView->textEdit()->installEventFilter(this);
    connect(fileView, &platform::TextView::tooTallToMeasure, this,
            &FileViewController::closeTextTooTallToShow);
    textExpanderEnabledChanged();
    shell::LiveSettings::onChange(this, {shell::TextExpanderEnabledDefaultsKey},
                                  [this] { textExpanderEnabledChanged(); });
}

void FileViewController::textExpanderEnabledChanged() {
    detachTextExpander();
    if (!isViewLoaded() || !rootSettings().textExpanderEnabled())
        return;
    FileView *textView = fileView();
    m_textExpander = std::make_unique<snippets::TextViewExpansionController>(textView);
    m_textExpander->setNextDelegate(textView->delegate());
    textView->setDelegate(m_textExpander.get());
    m_textExpander->observeWillEnterForeground();
}

void FileViewController::detachTextExpander() {
    if (!m_textExpander)
        return;
    m_textExpander->stopObservingWillEnterForeground();
    if (isViewLoaded())
        fileView()->setDelegate(this);
    m_textExpander->setNextDelegate(nullptr);
    m_textExpander.reset();
}

void FileViewController::viewWillAppear(bool animated) {
    // The base's own pass is replaced by the one scheduled below.
    shell::ViewController::viewWillAppear(animated);
    m_utf8Offered = false;
    FileView *textView = fileView();
    textView->setContentOffset(QPointF(0, -textView->model()->contentInset().top()));
    m_searchController->prepareForAppearance(textView);
    if (m_session->isOutside())
        installDoneButton();
    shell::WindowTitles::refreshSoon();
    QPointer<FileViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->syncViewWithDisk(false);
    });
}

void FileViewController::viewDidLoad() {
    shell::ItemViewController::viewDidLoad();
    // A document opens at its top, where its title bar shows and the caret is: a scroll offset
    // kept from the last visit would leave both out of sight.
    m_searchController->buildSearchBar(fileView());
    fileView()->setEnableReadingTime(true);
}

void FileViewController::viewWillDisappear(bool animated) {
    shell::ItemViewController::viewWillDisappear(animated);
    // A window that is going away shows no alert any more.
    const bool windowShown = isViewLoaded() && view()->window()->isVisible();
    keepTextBeforeLeaving(windowShown ? Notice::Alert : Notice::LogOnly);
    if (shell::ApplicationViewController *root = FolderServices::rootController(view())) {
        if (root->isViewLoaded())
            root->applicationView()->removeLiveWordCountButton();
    }
}

// ---- Leaving ----

void FileViewController::watchWindow() {
    QWidget *window = isViewLoaded() ? view()->window() : nullptr;
    if (window == view())
        window = nullptr;
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window)
        window->installEventFilter(this);
}

bool FileViewController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && isViewLoaded() && watched == view()) {
        watchWindow();
        // In its window now: the window may be named after the document.
        shell::WindowTitles::refreshSoon();
    }
    // An alert over the window holds the keys: nothing typed behind it reaches the text.
    if (isKeyInput(event) && isViewLoaded() && watched == fileView()->textEdit() &&
        alertStandsOver())
        return true;
    if (event->type() == QEvent::Close && watched == m_watchedWindow &&
        !keepTextBeforeLeaving(Notice::LogOnly)) {
        // The text is only here: the window stays, and says why.
        event->ignore();
        presentNotKept(m_session->lastSaveError(), NotKeptAt::Close);
        return true;
    }
    return shell::ItemViewController::eventFilter(watched, event);
}

bool FileViewController::isKeyInput(const QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool FileViewController::alertStandsOver() const {
    const QWidget *window = const_cast<FileViewController *>(this)->view()->window();
    const QList<platform::Alert *> alerts = platform::Alert::visibleAlerts();
    return std::any_of(alerts.cbegin(), alerts.cend(), [window](platform::Alert *alert) {
        return alert->isViewLoaded() && alert->view()->window() == window;
    });
}

void FileViewController::saveBeforeLeaving() {
    keepTextBeforeLeaving(Notice::LogOnly);
}

void FileViewController::fileViewWillBeDestroyed(QObject *sender) {
    Q_UNUSED(sender);
    keepTextBeforeLeaving(Notice::LogOnly);
}

bool FileViewController::keepTextBeforeLeaving(Notice notice) {
    if (!isViewLoaded())
        return true;
    const QScopedValueRollback<Notice> leavingNotice(m_notice, notice);
    return m_session->keepTextBeforeLeaving();
}

// ---- Telling the user ----

shell::ApplicationViewController *FileViewController::alertRootController() {
    if (!shell::ApplicationController::shared())
        return nullptr;
    if (m_session->isOutside())
        return outsideRootController();
    return FolderServices::rootController(isViewLoaded() ? view() : nullptr);
}

void FileViewController::presentError(const platform::Error &error) {
    if (!error)
        return;
    if (shell::ApplicationViewController *root = alertRootController())
        root->presentError(error);
}

void FileViewController::tellRecoveryRoomNews() {
    // In a window the user sees, and not while a failed save has its say: that it was not saved
    // says more than that no room is kept for it.
    if (m_notice != Notice::Alert || !isViewLoaded() || !view()->window()->isVisible() ||
        m_session->lastSaveError())
        return;
    for (const platform::Error &news : RecoveryReserve::takeNews())
        presentError(news);
}

void FileViewController::presentSaveFailure(const platform::Error &error) {
    // Told once: the next saves of the file, failing alike, leave the user typing until one
    // succeeds.
    if (!m_session->isOutside()) {
        if (m_saveFailureShown)
            return;
        m_saveFailureShown = true;
    }
    presentError(error);
}

void FileViewController::presentNotKept(const platform::Error &error, NotKeptAt when) {
    shell::ApplicationViewController *root = alertRootController();
    if (!root)
        return;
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
    auto *alert = new platform::Alert(
        tr("“%1” Could Not Be Saved").arg(QFileInfo(path()).fileName()), message);
    alert->addAction(QStringLiteral("OK"));
    root->presentViewController(alert, true);
}

void FileViewController::offerToSaveAsUtf8(const platform::Error &error) {
    if (m_utf8Offered)
        return;
    shell::ApplicationViewController *root = alertRootController();
    if (!root)
        return;
    m_utf8Offered = true;
    auto *alert = new platform::Alert(
        tr("Save “%1” as UTF-8?").arg(QFileInfo(path()).fileName()),
        error.description() + QStringLiteral("\n\n") +
            tr("UTF-8 holds every character. Until the document is saved, its text stays "
               "unsaved here."));
    QPointer<FileViewController> self(this);
    alert->addAction(tr("Not Now"), platform::Alert::ActionStyle::Cancel);
    alert->addAction(tr("Save as UTF-8"), platform::Alert::ActionStyle::Default, [self] {
        if (!self)
            return;
        self->m_utf8Offered = false;
        self->m_session->saveAsUtf8();
    });
    root->presentViewController(alert, true);
}

// Past the layout's measure the text's end cannot be scrolled to, nor its lines placed for the
// caret or drawn: the editor does not go on with it. The text itself is whole, and kept first.
void FileViewController::closeTextTooTallToShow() {
    if (std::exchange(m_tooTallToShow, true))
        return;
    if (!m_session->isOutside() && !keepTextBeforeLeaving(Notice::Alert))
        return;
    presentError(platform::Error::posix(
        EFBIG, tr("The file “%1” can’t be shown because its text is too long to lay out at this "
                  "window width and font size. Make the window wider or the font smaller, or "
                  "split the text into shorter documents.")
                   .arg(QFileInfo(path()).fileName())));
    if (m_session->isOutside())
        closeOutsideDocument(true);
    else
        closeEditor();
}

void FileViewController::presentRecoveryNotice(const QString &originalPath, const QString &copyPath,
                                               const platform::Error &reason) {
    shell::ApplicationViewController *root = alertRootController();
    if (!root)
        return;
    const QString name = QFileInfo(originalPath).fileName();
    const QFileInfo copy(copyPath);
    const QString where = tr("Your text is kept in “%1” in the folder %2.")
                              .arg(copy.fileName(), QDir::toNativeSeparators(copy.absolutePath()));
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
    auto *alert = new platform::Alert(title, message);
    // The writer was typing when the save failed: the typing goes on once the alert is answered.
    const bool typing = isViewLoaded() && fileView()->isFirstResponder();
    QPointer<FileViewController> self(this);
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Default, [self, typing] {
        if (self && typing && self->isViewLoaded())
            self->fileView()->becomeFirstResponder();
    });
    root->presentViewController(alert, true);
}

void FileViewController::tellOfConflict(ConflictShows shows, const QString &original,
                                        const QString &copy) {
    // Once the pass that met the conflict is over, so that what it sets off (the window showing
    // the text anew) is done before the notice takes the keys.
    QPointer<FileViewController> self(this);
    QTimer::singleShot(0, this, [self, shows, original, copy] {
        if (self)
            self->teller()->presentConflictNotice(shows, original, copy);
    });
}

void FileViewController::presentConflictNotice(ConflictShows shows, const QString &original,
                                               const QString &copy) {
    shell::ApplicationViewController *root = alertRootController();
    if (!root || !isViewLoaded())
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
    auto *alert = new platform::Alert(tr("“%1” Has a Conflict").arg(name), message);
    // The writer goes on typing once the alert is answered.
    const bool typing = fileView()->isFirstResponder();
    QPointer<FileViewController> self(this);
    QPointer<shell::ApplicationViewController> rootController(root);
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Cancel, [self, typing] {
        if (self && typing && self->isViewLoaded())
            self->fileView()->becomeFirstResponder();
    });
    alert->addAction(openTitle, platform::Alert::ActionStyle::Default, [rootController, other] {
        if (rootController)
            rootController->openItem(other, true);
    });
    root->presentViewController(alert, true);
}

// ---- Editing ----

void FileViewController::textViewDidChange(platform::TextView *textView) {
    m_session->textChanged();
    carryTextToSiblings();
    requestLiveWordCount();
    if (platform::UserDefaults::standard().boolForKey(shell::EnableTypewriterMode)) {
        shell::TextViewAdditions::adjustForTypewriterScrolling(
            textView, textView->caretRectForPosition(textView->selectedRange().location));
    }
}

void FileViewController::textViewDidEndEditing(platform::TextView *textView) {
    Q_UNUSED(textView);
    if (!m_session->isOutside())
        shell::ItemViewController::syncViewWithDisk(false);
    m_session->editingEnded();
    if (shell::ApplicationViewController *root = FolderServices::rootController(view())) {
        if (root->isViewLoaded())
            root->applicationView()->removeLiveWordCountButton();
    }
}

// ---- The pass ----

void FileViewController::syncViewWithDisk(bool animated) {
    shell::ItemViewController::syncViewWithDisk(animated);
    m_session->syncWithDisk();
}

void FileViewController::closeEditor() {
    m_session->cancelAutosave();
    shell::ApplicationViewController *root =
        FolderServices::rootController(isViewLoaded() ? view() : nullptr);
    if (!root || !shell::ApplicationController::shared())
        return;
    const shell::DeviceTraits traits = root->deviceTraits(view());
    const bool pop = traits.isPad && traits.windowFillsScreen && !m_session->isOutside();
    // The pass may run inside the pane's own change handling: navigate once that is over.
    QPointer<FileViewController> self(this);
    QPointer<shell::ApplicationViewController> rootController(root);
    QTimer::singleShot(0, root, [self, rootController, pop] {
        if (!self || !rootController)
            return;
        shell::BrowserViewController *pane = self->browserViewController();
        if (pop && pane && pane->currentItemViewController() == self) {
            pane->browserView()->titlebar()->setRightButton(nullptr);
            if (shell::ItemViewController *item = pane->pop(false))
                item->deleteLater();
            return;
        }
        rootController->openItem(QFileInfo(self->path()).absolutePath(), true);
    });
}

// ---- Search ----

void FileViewController::keyCommandBeginSearch(QObject *sender) {
    m_searchController->keyCommandBeginSearch(sender);
}

void FileViewController::searchPreviousMatch() {
    m_searchController->searchPreviousMatch();
}

void FileViewController::searchNextMatch() {
    m_searchController->searchNextMatch();
}

void FileViewController::exitSearch(QObject *sender) {
    m_searchController->exitSearch(sender);
}

// ---- Live word count ----

QString FileViewController::liveWordCountText(quint64 words, quint64 characters, bool selection) {
    const QLocale locale;
    const QString open = selection ? QStringLiteral("(") : QString();
    const QString close = selection ? QStringLiteral(")") : QString();
    return QStringLiteral("%1%2%3 | %4%5%6")
        .arg(open, locale.toString(words), QString(), locale.toString(characters), QString(),
             close);
}

void FileViewController::requestLiveWordCount() {
    if (!isViewLoaded() ||
        !platform::UserDefaults::standard().boolForKey(shell::EnableLiveWordCountMode))
        return;
    // The view keeps the words of each paragraph as they change: nothing is counted anew here.
    FileView *textView = fileView();
    const platform::TextRange selection = textView->selectedRange();
    const bool selected = selection.length > 0;
    m_totalWords =
        liveWordCountText(selected ? textView->wordCount(selection) : textView->wordCount(),
                          quint64(selected ? selection.length : textView->textLength()), selected);
    if (shell::ApplicationViewController *root = FolderServices::rootController(view())) {
        if (root->isViewLoaded() && shell::ApplicationController::shared())
            root->applicationView()->callLiveWordCountStatistics(m_totalWords);
    }
}

// ---- Drops ----

bool FileViewController::textViewCanHandleDrop(platform::TextView *textView,
                                               const QMimeData *data) {
    Q_UNUSED(textView);
    return data && (data->hasText() || data->hasUrls());
}

void FileViewController::textViewPerformDrop(platform::TextView *textView, const QMimeData *data) {
    if (!data)
        return;
    QString dropped;
    if (data->hasText())
        dropped = data->text();
    else if (!data->urls().isEmpty())
        dropped = data->urls().constFirst().toString();
    if (dropped.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(dropped);
    const QString pasted = clipboard->text();
    textView->replaceRange(textView->selectedRange(), pasted.isNull() ? dropped : pasted);
}

} // namespace editor
