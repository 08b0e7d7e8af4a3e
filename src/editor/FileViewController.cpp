#include "editor/FileViewController.h"

#include "components/snippets/TextViewExpansionController.h"
#include "components/textdiff/TextDiff.h"
#include "editor/DocumentStore.h"
#include "editor/EditorSettings.h"
#include "editor/FileSearchController.h"
#include "editor/FileView.h"
#include "editor/LiveWordCounter.h"
#include "folders/FolderServices.h"
#include "folders/browser/Document.h"
#include "platform/SafeFileWrite.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/LiveSettings.h"
#include "shell/ShellKeys.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/SharedFlags.h"
#include "shell/support/TextEncoder.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/TextViewAdditions.h"
#include "shell/views/Titlebar.h"
#include "shell/views/ViewSettings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

namespace editor {

FileViewController::FileViewController(const QString &path, DocumentStore *store, Clock *clock,
                                       QObject *parent)
    : shell::ItemViewController(Kind::File, path, parent)
    , m_store(store)
    , m_clock(clock ? clock : &Clock::system())
    , m_searchController(new FileSearchController(this))
    , m_syncViewString(shell::LocalDocumentMarker) {
    setSearchViewController(m_searchController->searchViewController());
    if (QCoreApplication *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &FileViewController::saveBeforeLeaving);
        if (auto *gui = qobject_cast<QGuiApplication *>(application)) {
            connect(gui, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) {
                        if (state != Qt::ApplicationActive)
                            retryFailedSave();
                    });
        }
        application->installEventFilter(this);
    }
}

FileViewController::~FileViewController() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    saveBeforeLeaving();
    cancelAutosave();
    if (m_taskDocument && m_taskDocument->isOpen())
        m_taskDocument->close();
    detachTextExpander();
    if (isViewLoaded()) {
        fileView()->setDelegate(nullptr);
        fileView()->setFileDelegate(nullptr);
    }
    // Before the view goes: a count still running reports to nobody.
    delete m_wordCounter;
}

FileView *FileViewController::fileView() {
    return static_cast<FileView *>(view());
}

bool FileViewController::isLocalDocument() const {
    return m_syncViewString != shell::NewCloudDocumentMarker;
}

// ---- View life cycle ----

void FileViewController::loadView() {
    auto *fileView = new FileView;
    fileView->setDelegate(this);
    fileView->setFileDelegate(this);
    fileView->setAccessibleName(
        QCoreApplication::translate("FileViewController", "Document contents"));
    setView(fileView);
    if (QWidget *titleView = pathViewController()->pathViewWrapper()) {
        // The title field itself is what a screen reader meets.
        QWidget *titleField = titleView->findChild<QLineEdit *>();
        for (QWidget *named : {titleView, titleField ? titleField : titleView}) {
            named->setAccessibleName(
                QCoreApplication::translate("FileViewController", "Document title"));
            named->setAccessibleDescription(
                QCoreApplication::translate("FileViewController", "Renames the document"));
        }
    }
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
    if (!isLocalDocument())
        installDoneButton();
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

bool FileViewController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Close && watched->isWidgetType() && isViewLoaded()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isAncestorOf(view()))
            keepTextBeforeLeaving(Notice::LogOnly);
    }
    return shell::ItemViewController::eventFilter(watched, event);
}

// ---- Leaving ----

void FileViewController::saveBeforeLeaving() {
    keepTextBeforeLeaving(Notice::LogOnly);
}

void FileViewController::fileViewWillBeDestroyed(QObject *sender) {
    Q_UNUSED(sender);
    keepTextBeforeLeaving(Notice::LogOnly);
}

void FileViewController::retryFailedSave() {
    if (m_hasUnsavedChanges && !m_closed && isViewLoaded() && isLocalDocument())
        syncViewWithDisk(false);
}

void FileViewController::keepTextBeforeLeaving(Notice notice) {
    if (!isViewLoaded() || m_leaving)
        return;
    QScopedValueRollback<bool> leaving(m_leaving, true);
    QScopedValueRollback<Notice> leavingNotice(m_leavingNotice, notice);
    if (!isLocalDocument()) {
        keepOutsideTextBeforeLeaving(notice);
        return;
    }
    if (!m_hasUnsavedChanges || m_closed)
        return;
    syncViewWithDisk(false);
    if (m_hasUnsavedChanges && !m_inPass)
        keepInRecoveryCopy(notice);
}

void FileViewController::keepInRecoveryCopy(Notice notice) {
    const QString originalPath = path();
    const QString text = fileView()->text();
    platform::Error error;
    const QString copyPath = writeRecoveryCopy(originalPath, text, &error);
    if (copyPath.isNull()) {
        KELVORA_LOG(Logger::LevelError, QStringLiteral("Could not keep the unsaved text of %1: %2")
                                            .arg(originalPath, error.description()));
        if (notice == Notice::Alert) {
            QScopedValueRollback<bool> shown(m_leaving, false);
            presentError(error);
        }
        return;
    }
    const platform::Error reason = m_lastSaveError;
    // The editor carries on with the copy, which holds exactly the text shown.
    setPath(copyPath);
    m_stringEncoding = StringAdditions::TextEncoding::UTF8;
    m_byteOrderMark = false;
    m_encodingChosen = false;
    cancelAutosave();
    m_hasUnsavedChanges = false;
    m_lastSaveError = platform::Error();
    m_lastFileContents = text;
    shell::ItemViewController::syncViewWithDisk(false);
    reportSaved(copyPath, true);
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The text of %1 could not be saved there; it is kept in %2")
                    .arg(originalPath, copyPath));
    if (notice == Notice::Alert)
        presentRecoveryNotice(originalPath, copyPath, reason);
}

QString FileViewController::writeRecoveryCopy(const QString &originalPath, const QString &text,
                                              platform::Error *error) {
    QByteArray bytes = TextEncoder::encode(text, StringAdditions::TextEncoding::UTF8, false);
    // Only a broken surrogate keeps a text out of UTF-8: a stand-in for it beats losing the rest.
    if (bytes.isNull())
        bytes = text.toUtf8();
    const QString name = QFileInfo(originalPath).fileName();
    const QString beside = QFileInfo(originalPath).absolutePath();
    const QString documents = FileManagerAdditions::documentDirectory();
    for (const QString &folder : {beside, documents}) {
        if (folder.isEmpty())
            continue;
        const QString copyPath = FileManagerAdditions::conflictPathForPath(
            folder + QLatin1Char('/') + name, true, error);
        bool created = false;
        if (!copyPath.isNull() && writeBytes(copyPath, bytes, &created, error))
            return copyPath;
    }
    return QString();
}

void FileViewController::presentRecoveryNotice(const QString &originalPath, const QString &copyPath,
                                               const platform::Error &reason) {
    if (!shell::ApplicationController::shared())
        return;
    shell::ApplicationViewController *root = FolderServices::rootController(view());
    if (!root)
        return;
    const QFileInfo copy(copyPath);
    QString message = tr("Your text is kept in “%1” in the folder %2.")
                          .arg(copy.fileName(), QDir::toNativeSeparators(copy.absolutePath()));
    if (reason)
        message = reason.description() + QStringLiteral("\n\n") + message;
    auto *alert = new platform::Alert(
        tr("“%1” Could Not Be Saved").arg(QFileInfo(originalPath).fileName()), message);
    alert->addAction(QStringLiteral("OK"));
    root->presentViewController(alert, true);
}

// ---- Editing ----

void FileViewController::textViewDidChange(platform::TextView *textView) {
    const bool changed = !m_lastFileContents || !textView->textEquals(*m_lastFileContents);
    if (changed) {
        m_hasUnsavedChanges = true;
        scheduleAutosave();
    }
    requestLiveWordCount();
    if (platform::UserDefaults::standard().boolForKey(shell::EnableTypewriterMode)) {
        shell::TextViewAdditions::adjustForTypewriterScrolling(
            textView, textView->caretRectForPosition(textView->selectedRange().location));
    }
}

void FileViewController::textViewDidEndEditing(platform::TextView *textView) {
    Q_UNUSED(textView);
    if (isLocalDocument()) {
        m_syncViewString = shell::LocalDocumentMarker;
        syncViewWithDisk(false);
    } else {
        saveToCloud();
    }
    if (shell::ApplicationViewController *root = FolderServices::rootController(view())) {
        if (root->isViewLoaded())
            root->applicationView()->removeLiveWordCountButton();
    }
}

void FileViewController::scheduleAutosave() {
    if (!isLocalDocument()) {
        saveToCloud();
        return;
    }
    cancelAutosave();
    m_syncViewString = shell::LocalDocumentMarker;
    QPointer<FileViewController> self(this);
    m_autosaveTimer = m_clock->startTimer(AutosaveDelayMs, [self] {
        if (!self)
            return;
        self->m_autosaveTimer = 0;
        self->syncViewWithDisk(false);
    });
}

void FileViewController::cancelAutosave() {
    if (m_autosaveTimer != 0) {
        m_clock->cancelTimer(m_autosaveTimer);
        m_autosaveTimer = 0;
    }
}

// ---- The pass ----

void FileViewController::syncViewWithDisk(bool animated) {
    shell::ItemViewController::syncViewWithDisk(animated);
    if (!isLocalDocument()) {
        mergeOutsideDocument();
        return;
    }
    if (m_closed || m_inPass)
        return;
    m_inPass = true;
    m_nextSelectionStart = -1;
    m_nextSelectionEnd = -1;

    const QFileInfo info(path());
    const bool isFile = info.exists() && !info.isDir();
    QString diskText;
    if (!isFile || !readDisk(&diskText)) {
        // Unsaved edits are never dropped with the file: they go to a copy beside it.
        if (m_hasUnsavedChanges)
            keepInRecoveryCopy(m_leaving ? m_leavingNotice : Notice::Alert);
        else
            closeEditor();
        m_inPass = false;
        return;
    }

    if (!mergeDiskText(diskText)) {
        m_inPass = false;
        return;
    }

    // The base is what the file now holds: the text written, or else the text read from it
    // (which the view holds too when nothing was unsaved).
    QString written;
    const bool saved = m_hasUnsavedChanges && saveViewText(&written);
    shell::ItemViewController::syncViewWithDisk(animated);
    m_lastFileContents = saved ? written : diskText;
    m_inPass = false;
}

bool FileViewController::readDisk(QString *diskText) {
    StringAdditions::TextEncoding encoding = m_stringEncoding;
    platform::Error error;
    const QString text = StringAdditions::myStringWithContentsOfFile(path(), &encoding, &error);
    if (text.isNull()) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("Failed to load path %1 %2").arg(path(), error.description()));
        return false;
    }
    if (!m_encodingChosen) {
        m_stringEncoding = encoding;
        QFile file(path());
        m_byteOrderMark =
            file.open(QIODevice::ReadOnly) && TextEncoder::hasUtf8ByteOrderMark(file.read(3));
    }
    *diskText = text;
    return true;
}

bool FileViewController::mergeDiskText(const QString &diskText) {
    const QString base = m_lastFileContents.value_or(QString());
    if (diskText == base)
        return true;
    FileView *textView = fileView();
    const platform::TextRange selection = textView->selectedRange();
    m_nextSelectionStart = selection.location;
    m_nextSelectionEnd = selection.end();
    const QString viewText = textView->text();
    const textdiff::MergeResult merged = mergedText(base, diskText, viewText);
    QString conflictPath;
    if (!merged.clean) {
        platform::Error error;
        conflictPath = FileManagerAdditions::conflictPathForPath(path(), true, &error);
        if (conflictPath.isNull()) {
            // Nothing has changed, so the next pass merges the same changes once.
            KELVORA_LOG(Logger::LevelError, QStringLiteral("Failed to create conflict path %1 %2")
                                                .arg(path(), error.description()));
            presentError(error);
            return false;
        }
    }
    if (viewText != merged.text) {
        replaceViewText(viewText, merged.text, selection);
        if (diskText != merged.text || !textView->textEquals(merged.text))
            m_hasUnsavedChanges = true;
    }
    if (!merged.clean) {
        setPath(conflictPath);
        // The merged text belongs in the copy, which does not exist yet.
        m_hasUnsavedChanges = true;
    }
    return true;
}

void FileViewController::replaceViewText(const QString &oldText, const QString &newText,
                                         platform::TextRange selection) {
    const qsizetype start = shiftedPosition(oldText, newText, selection.location);
    const qsizetype end = qMax(start, shiftedPosition(oldText, newText, selection.end()));
    FileView *textView = fileView();
    textView->setContentOffset(QPointF(0, -textView->model()->contentInset().top()));
    textView->setScrollEnabled(false);
    textView->setSelectedRange({0, 0});
    // A first load has no history worth keeping; a merge is one step of it.
    if (m_lastFileContents)
        textView->changeText(replacementsBetween(oldText, newText), newText);
    else
        textView->setText(newText);
    textView->setScrollEnabled(true);
    const qsizetype length = textView->textLength();
    const qsizetype from = qBound(qsizetype(0), start, length);
    const qsizetype to = qBound(from, end, length);
    textView->setSelectedRange({from, to - from});
    textView->scrollRangeToVisible({from, to - from});
    requestLiveWordCount();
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

textdiff::MergeResult FileViewController::mergedText(const QString &base, const QString &diskText,
                                                     const QString &viewText) {
    return textdiff::safeMerge(base, diskText, viewText);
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

bool FileViewController::writeText(const QString &path, const QString &text, bool *created,
                                   platform::Error *error) {
    const QByteArray bytes = TextEncoder::encode(text, m_stringEncoding, m_byteOrderMark, error);
    if (bytes.isNull()) {
        *created = !QFileInfo::exists(path);
        return false;
    }
    return writeBytes(path, bytes, created, error);
}

bool FileViewController::writeBytes(const QString &path, const QByteArray &bytes, bool *created,
                                    platform::Error *error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    *created = !existed;
    // A new file (a conflict or recovery copy) never replaces what may have appeared there; a
    // document that is a symbolic link is refused rather than written through.
    return existed ? platform::SafeFileWrite::replace(path, bytes, error)
                   : platform::SafeFileWrite::create(path, bytes, error);
}

bool FileViewController::saveViewText(QString *writtenText) {
    bool created = false;
    platform::Error error;
    *writtenText = fileView()->text();
    if (!writeText(path(), *writtenText, &created, &error)) {
        saveFailed(error);
        return false;
    }
    cancelAutosave();
    m_hasUnsavedChanges = false;
    m_lastSaveError = platform::Error();
    reportSaved(path(), created);
    return true;
}

void FileViewController::saveFailed(const platform::Error &error) {
    const bool encodingTooNarrow = error.domain() == TextEncoder::TextEncoderErrorDomain &&
                                   error.code() == TextEncoder::UnrepresentableCharacter &&
                                   m_stringEncoding != StringAdditions::TextEncoding::UTF8;
    if (encodingTooNarrow)
        offerToSaveAsUtf8(error);
    else
        presentError(error);
}

void FileViewController::offerToSaveAsUtf8(const platform::Error &error) {
    m_lastSaveError = error;
    if (m_leaving || m_utf8Offered || !shell::ApplicationController::shared())
        return;
    shell::ApplicationViewController *root = FolderServices::rootController(view());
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
        if (self)
            self->saveAsUtf8();
    });
    root->presentViewController(alert, true);
}

void FileViewController::saveAsUtf8() {
    m_stringEncoding = StringAdditions::TextEncoding::UTF8;
    m_byteOrderMark = false;
    m_encodingChosen = true;
    m_utf8Offered = false;
    m_hasUnsavedChanges = true;
    syncViewWithDisk(false);
}

void FileViewController::reportSaved(const QString &path, bool created) {
    if (!m_store)
        return;
    m_store->enqueuePathChangedNotification(path, created ? CreatedPathsKey : ModifiedPathsKey);
    if (m_store->syncAutomatically() && m_store->bringsSyncSpinnerView())
        m_store->enqueueFolderSyncPathOperationRequest(QFileInfo(path).absolutePath());
}

void FileViewController::presentError(const platform::Error &error) {
    m_lastSaveError = error;
    if (m_leaving || !shell::ApplicationController::shared())
        return;
    if (shell::ApplicationViewController *root = FolderServices::rootController(view()))
        root->presentError(error);
}

void FileViewController::closeEditor() {
    m_closed = true;
    cancelAutosave();
    shell::ApplicationViewController *root =
        FolderServices::rootController(isViewLoaded() ? view() : nullptr);
    if (!root || !shell::ApplicationController::shared())
        return;
    const shell::DeviceTraits traits = root->deviceTraits(view());
    const bool pop = traits.isPad && traits.windowFillsScreen && isLocalDocument();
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
    if (!m_wordCounter) {
        m_wordCounter = new LiveWordCounter([this] {
            if (!isViewLoaded())
                return LiveWordCounter::Snapshot{};
            FileView *textView = fileView();
            const platform::TextRange selection = textView->selectedRange();
            return LiveWordCounter::Snapshot{textView->text(), selection.location, selection.end()};
        });
        connect(m_wordCounter, &LiveWordCounter::updatedCount, this,
                &FileViewController::showLiveWordCount);
    }
    m_wordCounter->requestCount();
}

void FileViewController::showLiveWordCount(const LiveWordCounter::Counts &counts) {
    const bool selected = counts.selectionLength > 0;
    m_totalWords =
        liveWordCountText(selected ? counts.selectionWords : counts.words,
                          quint64(selected ? counts.selectionLength : counts.characters), selected);
    if (!isViewLoaded())
        return;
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
