#include "editor/FileViewController.h"

#include "components/snippets/TextViewExpansionController.h"
#include "components/textdiff/TextDiff.h"
#include "editor/DocumentExporter.h"
#include "editor/DocumentNotices.h"
#include "editor/DocumentSiblings.h"
#include "editor/EditorSettings.h"
#include "editor/FileSearchController.h"
#include "editor/FileView.h"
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
#include <QLocale>
#include <QMimeData>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace editor {

FileViewController::FileViewController(const QString &path, DocumentStore *store, Clock *clock,
                                       QObject *parent)
    : shell::ItemViewController(Kind::File, path, parent)
    , m_session(new DocumentSession(path, this, store, clock, this))
    , m_exporter(new DocumentExporter(this, m_session))
    , m_searchController(new FileSearchController(this)) {
    setSearchViewController(m_searchController->searchViewController());
    // Before the notices: a conflict's copy is where every window's text goes on before it is
    // told of.
    DocumentSiblings::join(m_session);
    m_notices = new DocumentNotices(
        m_session, [this] { return alertRootController(); }, this);
    connectSession();
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &FileViewController::saveBeforeLeaving);
        // The session ends Kelvora without waiting for its windows: the text is kept while this
        // window can still say that it could not be.
        if (platform::Application *shared = platform::Application::shared()) {
            connect(shared, &platform::Application::sessionEnding, this, [this](bool *keptNowhere) {
                if (keepTextBeforeLeaving(Leaving::Quietly))
                    return;
                *keptNowhere = true;
                m_notices->tellNotKept(m_session->lastSaveError(),
                                       DocumentNotices::NotKeptAt::SessionEnd);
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
    DocumentSiblings::leave(m_session);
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
    connect(m_session, &DocumentSession::synced, this,
            [this] { shell::ItemViewController::syncViewWithDisk(false); });
    connect(m_session, &DocumentSession::conflicted, this,
            [] { shell::WindowTitles::refreshSoon(); });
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
        m_notices->tellError(error);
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
                m_notices->tellError(error);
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
    DocumentSiblings::carryText(m_session);
}

// ---- One document in several windows ----

QWidget *FileViewController::shownIn() const {
    return isViewLoaded() ? const_cast<FileViewController *>(this)->view() : nullptr;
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
    m_notices->appeared();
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
    keepTextBeforeLeaving(windowShown ? Leaving::Telling : Leaving::Quietly);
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
        !keepTextBeforeLeaving(Leaving::Quietly)) {
        // The text is only here: the window stays, and says why.
        event->ignore();
        m_notices->tellNotKept(m_session->lastSaveError(), DocumentNotices::NotKeptAt::Close);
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
    keepTextBeforeLeaving(Leaving::Quietly);
}

void FileViewController::fileViewWillBeDestroyed(QObject *sender) {
    Q_UNUSED(sender);
    keepTextBeforeLeaving(Leaving::Quietly);
}

bool FileViewController::keepTextBeforeLeaving(Leaving leaving) {
    if (!isViewLoaded())
        return true;
    const DocumentNotices::Quiet told(*m_notices, leaving == Leaving::Quietly);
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

// Past the layout's measure the text's end cannot be scrolled to, nor its lines placed for the
// caret or drawn: the editor does not go on with it. The text itself is whole, and kept first.
void FileViewController::closeTextTooTallToShow() {
    if (std::exchange(m_tooTallToShow, true))
        return;
    if (!m_session->isOutside() && !keepTextBeforeLeaving(Leaving::Telling))
        return;
    m_notices->tellError(platform::Error::posix(
        EFBIG, tr("The file “%1” can’t be shown because its text is too long to lay out at this "
                  "window width and font size. Make the window wider or the font smaller, or "
                  "split the text into shorter documents.")
                   .arg(QFileInfo(path()).fileName())));
    if (m_session->isOutside())
        closeOutsideDocument(true);
    else
        closeEditor();
}

// ---- Editing ----

void FileViewController::textViewDidChange(platform::TextView *textView) {
    m_session->textChanged();
    DocumentSiblings::carryText(m_session);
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

QString FileViewController::liveWordCountReading(quint64 words, quint64 characters,
                                                 bool selection) {
    const QLocale locale;
    const QString wordCount =
        words == 1 ? tr("1 word") : tr("%1 words").arg(locale.toString(words));
    const QString characterCount =
        characters == 1 ? tr("1 character") : tr("%1 characters").arg(locale.toString(characters));
    return selection ? tr("Selected: %1, %2").arg(wordCount, characterCount)
                     : tr("%1, %2").arg(wordCount, characterCount);
}

void FileViewController::requestLiveWordCount() {
    if (!isViewLoaded() ||
        !platform::UserDefaults::standard().boolForKey(shell::EnableLiveWordCountMode))
        return;
    // The view keeps the words of each paragraph as they change: nothing is counted anew here.
    FileView *textView = fileView();
    const platform::TextRange selection = textView->selectedRange();
    const bool selected = selection.length > 0;
    const quint64 words = selected ? textView->wordCount(selection) : textView->wordCount();
    const quint64 characters = quint64(selected ? selection.length : textView->textLength());
    m_totalWords = liveWordCountText(words, characters, selected);
    if (shell::ApplicationViewController *root = FolderServices::rootController(view())) {
        if (root->isViewLoaded() && shell::ApplicationController::shared())
            root->applicationView()->callLiveWordCountStatistics(
                m_totalWords, liveWordCountReading(words, characters, selected));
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
