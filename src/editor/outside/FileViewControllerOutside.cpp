// The editor's road for documents kept outside the Documents folder: the text goes to the
// outside document at every change, the document saves itself, and "Done" closes it.

#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "folders/browser/Document.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/DocumentKind.h"
#include "shell/SceneController.h"
#include "shell/ShellServices.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Titlebar.h"

#include <QFile>
#include <QPointer>

namespace editor {

void FileViewController::setTaskDocument(Document *document) {
    if (m_taskDocument == document)
        return;
    if (m_taskDocument) {
        m_taskDocument->close();
        m_taskDocument->deleteLater();
    }
    m_taskDocument = document;
    m_taskDocumentRead = false;
    if (!document)
        return;
    document->setParent(this);
    // A change made elsewhere is merged into the view before the document saves again.
    connect(document, &platform::Document::presentedItemDidChange, this,
            [this]() { syncViewWithDisk(false); });
}

shell::ApplicationViewController *FileViewController::outsideRootController() {
    QWidget *seenFrom = isViewLoaded() ? view() : nullptr;
    if (auto *scene = dynamic_cast<shell::SceneController *>(
            seenFrom ? platform::WindowScene::delegateOf(seenFrom) : nullptr)) {
        if (scene->applicationViewController())
            return scene->applicationViewController();
    }
    shell::ApplicationController *application = shell::ApplicationController::shared();
    return application ? application->applicationViewController() : nullptr;
}

void FileViewController::saveToCloud() {
    if (!m_taskDocument || !m_taskDocumentRead || !isViewLoaded())
        return;
    const QString text = fileView()->text();
    const QString before = m_taskDocument->text();
    m_taskDocument->setText(text);
    if (before != text || before.isNull())
        m_taskDocument->updateChangeCount(platform::Document::ChangeKind::Done);
}

void FileViewController::mergeOutsideDocument(std::function<void(bool)> then) {
    if (!m_taskDocument) {
        if (then)
            then(false);
        return;
    }
    QPointer<FileViewController> self(this);
    m_taskDocument->open([self, then](bool opened) {
        if (!self)
            return;
        if (opened)
            self->takeOutsideDocumentText();
        else
            self->outsideDocumentFailedToOpen();
        if (then)
            then(opened);
    });
}

void FileViewController::outsideDocumentFailedToOpen() {
    qWarning("Handle the Errroooorrr");
    if (m_taskDocumentRead)
        return;
    // Nothing of the file is shown, and nothing typed could be stored in it: no road of the
    // view (margin clicks, links, the title's return key) may make it editable.
    fileView()->setEditingLocked(true);
    const platform::Error error = m_taskDocument->lastError();
    if (!error || !shell::ApplicationController::shared())
        return;
    if (shell::ApplicationViewController *root = outsideRootController())
        root->presentError(error);
}

void FileViewController::takeOutsideDocumentText() {
    m_taskDocumentRead = true;
    FileView *textView = fileView();
    textView->setEditingLocked(false);
    const QString contents = m_taskDocument->text();
    const QString base = m_lastFileContents.value_or(QString());
    if (contents != base) {
        const platform::TextRange selection = textView->selectedRange();
        m_nextSelectionStart = selection.location;
        m_nextSelectionEnd = selection.end();
        const QString viewText = textView->text();
        const textdiff::MergeResult result = mergedText(base, contents, viewText);
        const QString merged = result.text;
        if (!result.clean)
            keepOutsideVersion(contents);
        if (viewText != merged)
            replaceViewText(viewText, merged, selection);
        if (contents != merged || !textView->textEquals(merged)) {
            m_hasUnsavedChanges = true;
            m_taskDocument->setText(textView->text());
        }
    }
    if (m_hasUnsavedChanges)
        m_taskDocument->updateChangeCount(platform::Document::ChangeKind::Done);
    m_lastFileContents = textView->text();
}

void FileViewController::keepOutsideVersion(const QString &contents) {
    // The edits made here and elsewhere do not meet cleanly: the view keeps the user's text and
    // the other version goes to a copy beside the document, so neither is lost.
    platform::Error error;
    const QString copyPath =
        FileManagerAdditions::conflictPathForPath(m_taskDocument->localPath(), true, &error);
    bool written = false;
    if (!copyPath.isNull()) {
        QFile copy(copyPath);
        const QByteArray bytes = contents.toUtf8();
        written = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                  copy.write(bytes) == bytes.size();
        if (!written) {
            error = platform::Error(platform::CocoaErrorDomain, 513, copy.errorString());
            copy.remove();
        }
    }
    if (written)
        return;
    KELVORA_LOG(Logger::LevelError, QStringLiteral("Failed to create conflict path %1 %2")
                                        .arg(m_taskDocument->localPath(), error.description()));
    if (shell::ApplicationViewController *root = outsideRootController())
        root->presentError(error);
}

void FileViewController::keepOutsideTextBeforeLeaving(Notice notice) {
    if (!m_taskDocument || !m_taskDocumentRead)
        return;
    saveToCloud();
    m_taskDocument->save();
    const QString text = fileView()->text();
    if (!m_taskDocument->hasUnsavedChanges() || m_recoveredOutsideText == text)
        return;
    platform::Error error;
    const QString copyPath = writeRecoveryCopy(m_taskDocument->localPath(), text, &error);
    const platform::Error reason = m_taskDocument->lastError();
    if (copyPath.isNull()) {
        KELVORA_LOG(Logger::LevelError, QStringLiteral("Could not keep the unsaved text of %1: %2")
                                            .arg(m_taskDocument->localPath(), error.description()));
        if (notice == Notice::Alert) {
            if (shell::ApplicationViewController *root = outsideRootController())
                root->presentError(error);
        }
        return;
    }
    m_recoveredOutsideText = text;
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The text of %1 could not be saved there; it is kept in %2")
                    .arg(m_taskDocument->localPath(), copyPath));
    if (notice == Notice::Alert)
        presentRecoveryNotice(m_taskDocument->localPath(), copyPath, reason);
}

void FileViewController::installDoneButton() {
    shell::BrowserViewController *pane = browserViewController();
    if (!pane)
        return;
    QPointer<FileViewController> self(this);
    shell::Button *done = shell::Button::withTitle(
        QStringLiteral("Done"),
        [self]() {
            if (self)
                self->goDBVC();
        },
        QMarginsF(5, 0, 10, 0));
    done->setObjectName(QStringLiteral("outsideDocumentDone"));
    done->setFont(fileView()->font());
    pane->browserView()->titlebar()->setLeftButton(done);
}

void FileViewController::goDBVC(QObject *sender) {
    Q_UNUSED(sender);
    closeOutsideDocument(true);
}

void FileViewController::dismissAVC() {
    closeOutsideDocument(platform::Application::scenesInUse());
}

void FileViewController::closeOutsideDocument(bool leave) {
    if (!m_taskDocument) {
        if (leave)
            leaveOutsideDocument();
        return;
    }
    if (!m_taskDocumentRead) {
        // Never read: there is nothing of the user's to store in it.
        m_taskDocument->close();
        if (leave)
            leaveOutsideDocument();
        return;
    }
    QPointer<FileViewController> self(this);
    // Changes made elsewhere are taken in first, so the save does not undo them.
    mergeOutsideDocument([self, leave](bool) {
        if (!self || !self->m_taskDocument)
            return;
        Document *document = self->m_taskDocument;
        document->setText(self->fileView()->text());
        document->updateChangeCount(platform::Document::ChangeKind::Done);
        document->close([self, leave](bool saved) {
            if (!self)
                return;
            if (!saved) {
                // The text stays in the editor until it can be stored.
                if (shell::ApplicationViewController *root = self->outsideRootController())
                    root->presentError(self->m_taskDocument->lastError());
                return;
            }
            if (leave)
                self->leaveOutsideDocument();
        });
    });
}

void FileViewController::leaveOutsideDocument() {
    if (platform::Application::scenesInUse()) {
        for (QObject *owner = parent(); owner; owner = owner->parent()) {
            if (auto *navigation = qobject_cast<platform::NavigationController *>(owner)) {
                navigation->dismissViewController(true);
                return;
            }
        }
        return;
    }
    shell::ApplicationController *application = shell::ApplicationController::shared();
    platform::Window *window = application ? application->window() : nullptr;
    const auto &make = shell::ShellServices::shared().makeDocumentBrowserViewController;
    shell::DocumentBrowserScreen *browser = make ? make() : nullptr;
    if (!window || !browser)
        return;
    if (!browser->parent())
        browser->setParent(application);
    window->transitionToRootViewController(browser, 0.2, 0.2);
}

} // namespace editor
