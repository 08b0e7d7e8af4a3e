// The editor's title menu, the ways a document leaves the editor (print, PDF, mail, export, open
// in another application), the word count and the word tools' results menu.

#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/export/DocumentPrinter.h"
#include "editor/export/EditorTitleMenu.h"
#include "editor/export/PdfExporter.h"
#include "editor/export/WordCountMessage.h"
#include "editor/wordtools/ApiStringDetection.h"
#include "editor/wordtools/WordToolsMenu.h"
#include "folders/FolderServices.h"
#include "folders/browser/Document.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "platform/ui/desktop/MailMessage.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentKind.h"
#include "shell/support/Logger.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/MenuView.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace editor {

namespace {

QString exportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

bool isSameFile(const QString &a, const QString &b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

platform::Error copyFile(const QString &source, const QString &destination) {
    const auto failure = [&](const QString &reason) {
        return platform::Error(
            platform::CocoaErrorDomain, 513,
            QCoreApplication::translate("FileViewController", "“%1” could not be exported. %2")
                .arg(QFileInfo(source).fileName(), reason));
    };
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return failure(input.errorString());
    QSaveFile output(destination);
    if (!output.open(QIODevice::WriteOnly))
        return failure(output.errorString());
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            return failure(input.errorString());
        if (output.write(chunk) != chunk.size())
            return failure(output.errorString());
    }
    if (!output.commit())
        return failure(output.errorString());
    return platform::Error();
}

} // namespace

shell::ApplicationViewController *FileViewController::toolsRootController() {
    return FolderServices::rootController(isViewLoaded() ? view() : nullptr);
}

void FileViewController::presentAlert(const QString &title, const QString &message) {
    // Over whatever the editor's window shows (an outside document's editor is presented over
    // the document browser), else over the application's root controller.
    platform::ViewController *presenter = nullptr;
    if (platform::Window *window = isViewLoaded() ? platform::Window::windowOf(view()) : nullptr)
        presenter = window->rootViewController();
    if (!presenter)
        presenter = toolsRootController();
    if (!presenter)
        return;
    auto *alert = new platform::Alert(title, message);
    alert->addAction(QStringLiteral("OK"));
    presenter->presentViewController(alert, true);
}

QWidget *FileViewController::dialogParent() {
    return isViewLoaded() ? view()->window() : nullptr;
}

void FileViewController::withSavedDocument(std::function<void(const QString &file)> then) {
    if (m_closed) {
        then(QString());
        return;
    }
    if (!isLocalDocument()) {
        // An outside document saves itself: hand it the text and wait for the write.
        if (!m_taskDocument) {
            then(QString());
            return;
        }
        saveToCloud();
        QPointer<FileViewController> self(this);
        m_taskDocument->save([self, then](bool saved) {
            if (!self || !self->m_taskDocument)
                return;
            if (!saved) {
                self->presentAlert(QString(), self->m_taskDocument->lastError().description());
                then(QString());
                return;
            }
            then(self->m_taskDocument->localPath());
        });
        return;
    }
    if (m_hasUnsavedChanges)
        syncViewWithDisk(false);
    then(!m_hasUnsavedChanges && !m_closed && QFileInfo(path()).isFile() ? path() : QString());
}

// ---- Title menu ----

void FileViewController::pathViewPopupMenuView(shell::TitleFieldController *controller) {
    Q_UNUSED(controller);
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    const bool local = shell::DocumentKind::isLocalDocument(isViewLoaded() ? view() : nullptr);
    menu->setItems(EditorTitleMenu::items(local, true));
    menu->setTarget(this);
    menu->setAction([this](shell::MenuView *chosen) {
        const QList<shell::MenuViewItem> &selected = chosen->selectedItems();
        const QString tag = selected.isEmpty() ? QString() : selected.last().userData.toString();
        chosen->close();
        pathViewPopupMenuViewChoice(tag);
    });
}

void FileViewController::pathViewPopupMenuViewChoice(const QString &tag) {
    if (tag == EditorTitleMenu::PrintTag)
        print(nullptr);
    else if (tag == EditorTitleMenu::EmailTag)
        emailD(nullptr);
    else if (tag == EditorTitleMenu::RenameTag)
        rename(nullptr);
    else if (tag == EditorTitleMenu::WordCountTag)
        showWordCount(isViewLoaded() ? fileView() : nullptr);
    else if (tag == EditorTitleMenu::ExportTag)
        exportDocument(nullptr);
    else if (tag == EditorTitleMenu::ExportAsPdfTag)
        exportAsPDF(nullptr);
    else if (tag == EditorTitleMenu::OpenInTag)
        openIn(nullptr);
    else if (tag == EditorTitleMenu::SyncTag)
        sync(nullptr);
}

// ---- Print ----

void FileViewController::print(QObject *sender) {
    Q_UNUSED(sender);
    if (!isViewLoaded())
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    DocumentPrinter::prepare(printer.get(),
                             QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                                         QFileInfo(path()).fileName()));
    QPointer<FileViewController> self(this);
    platform::DesktopServices::shared().choosePrinter(
        dialogParent(), printer.get(), [self, printer](bool accepted) {
            if (!self || !accepted || !self->isViewLoaded())
                return;
            KELVORA_LOG(Logger::LevelInfo,
                        QStringLiteral("Will Start Print Job %1").arg(printer->docName()));
            platform::Error error;
            FileView *textView = self->fileView();
            if (!DocumentPrinter::print(textView->text(), textView->font(), printer.get(),
                                        &error)) {
                self->presentAlert(QString(), error.description());
                return;
            }
            KELVORA_LOG(Logger::LevelInfo,
                        QStringLiteral("Did Finish  Print Job %1").arg(printer->docName()));
        });
}

// ---- PDF ----

void FileViewController::exportAsPDF(QObject *sender) {
    Q_UNUSED(sender);
    if (!isViewLoaded())
        return;
    platform::DesktopServices::SaveRequest request;
    request.title = tr("Export As PDF");
    // Beside the document, where its PDF is looked for first.
    const QFileInfo document(path());
    request.suggestedPath = QDir(document.absolutePath())
                                .filePath(document.completeBaseName() + QStringLiteral(".pdf"));
    request.nameFilter = tr("PDF documents (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    QPointer<FileViewController> self(this);
    platform::DesktopServices::shared().chooseSaveLocation(
        dialogParent(), request, [self](const QString &chosen) {
            if (!self || chosen.isEmpty() || !self->isViewLoaded())
                return;
            platform::Error error;
            if (!PdfExporter::write(self->fileView()->text(), rootSettings().font(), chosen,
                                    &error))
                self->presentAlert(QString(), error.description());
            else
                self->m_exportFileUrl = QUrl::fromLocalFile(chosen);
        });
}

// ---- Mail ----

void FileViewController::emailD(QObject *sender) {
    Q_UNUSED(sender);
    if (!isViewLoaded())
        return;
    platform::DesktopServices &services = platform::DesktopServices::shared();
    if (!services.canSendMail()) {
        presentAlert(tr("Can't send email"),
                     tr("You must setup email on your phone before you can use this feature"));
        return;
    }
    platform::MailMessage message;
    message.subject = QFileInfo(path()).fileName();
    message.body = fileView()->text().replace(QLatin1Char('\t'), QStringLiteral("    "));
    QPointer<FileViewController> self(this);
    // The document goes along as it is on disk once the text shown has been saved.
    withSavedDocument([self, message](const QString &file) mutable {
        if (!self)
            return;
        message.attachmentPath = file;
        platform::DesktopServices::shared().sendMail(message, [self](const platform::Error &error) {
            if (self && error)
                self->presentAlert(tr("Error Emailing Document"), error.description());
        });
    });
}

// ---- Export and open in ----

void FileViewController::exportDocument(QObject *sender) {
    Q_UNUSED(sender);
    QPointer<FileViewController> self(this);
    withSavedDocument([self](const QString &source) {
        if (self && !source.isEmpty())
            self->chooseExportPlace(source);
    });
}

void FileViewController::chooseExportPlace(const QString &source) {
    const QFileInfo info(source);
    platform::DesktopServices::SaveRequest request;
    request.title = tr("Export To Cloud Storage");
    request.suggestedPath = exportFolder() + QLatin1Char('/') + info.fileName();
    request.defaultSuffix = info.suffix();
    QPointer<FileViewController> self(this);
    platform::DesktopServices::shared().chooseSaveLocation(
        dialogParent(), request, [self, source](const QString &chosen) {
            if (!self)
                return;
            if (chosen.isEmpty()) {
                qDebug("Cancelled");
                return;
            }
            if (isSameFile(source, chosen)) {
                self->presentAlert(QString(), tr("A document can't be exported over itself."));
                return;
            }
            if (const platform::Error error = copyFile(source, chosen))
                self->presentAlert(QString(), error.description());
        });
}

void FileViewController::openIn(QObject *sender) {
    Q_UNUSED(sender);
    QPointer<FileViewController> self(this);
    withSavedDocument([self](const QString &file) {
        if (!self || file.isEmpty())
            return;
        if (!platform::DesktopServices::shared().openUrl(QUrl::fromLocalFile(file)))
            self->presentAlert(
                QString(), tr("No application could open “%1”.").arg(QFileInfo(file).fileName()));
    });
}

// ---- Word count ----

void FileViewController::showWordCount(QObject *sender) {
    auto *textView = qobject_cast<platform::TextView *>(sender);
    if (!textView && isViewLoaded())
        textView = fileView();
    if (!textView)
        return;
    const platform::TextRange selection = textView->selectedRange();
    const QString text = selection.isEmpty()
                             ? textView->text()
                             : textView->text().mid(selection.location, selection.length);
    presentAlert(QString(), WordCountMessage::forText(text, !selection.isEmpty()));
}

// ---- Word tools ----

void FileViewController::showSynonyms(QObject *sender) {
    Q_UNUSED(sender);
    shell::MenuView *menu = buildSynonymsMenuView();
    shell::ApplicationViewController *root = toolsRootController();
    if (menu && root && root->isViewLoaded())
        menu->show(root->applicationView());
}

shell::MenuView *FileViewController::buildSynonymsMenuView() {
    if (!isViewLoaded())
        return nullptr;
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    const QList<shell::MenuViewItem> rows =
        WordToolsMenu::items(ApiStringDetection, fileView()->apiWordArray());
    menu->setItems(rows);
    menu->setTarget(this);
    menu->setAction([this](shell::MenuView *chosen) { replaceWordBySynonym(chosen); });
    menu->setAnchorView(nullptr);
    menu->setOffsetPosition(QPointF());
    menu->setAnchorRelativePosition(WordToolsMenu::anchorRelativePosition(rows.size()));
    return menu;
}

void FileViewController::replaceWordBySynonym(shell::MenuView *menu) {
    const QList<shell::MenuViewItem> selected = menu->selectedItems();
    menu->close();
    if (selected.isEmpty() || !selected.last().enabled || !isViewLoaded())
        return;
    const QString word = selected.last().text;
    FileView *textView = fileView();
    const platform::TextRange selection = textView->selectedRange();
    // As typing: the editor hears of the change, marks the document changed and saves later.
    textView->replaceRange(selection, word);
    textView->setSelectedRange({selection.location, word.size()});
    textView->scrollRangeToVisible({selection.location, word.size()});
}

} // namespace editor
