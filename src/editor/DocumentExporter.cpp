#include "editor/DocumentExporter.h"

#include "editor/DocumentSession.h"
#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/export/DocumentPrinter.h"
#include "editor/export/PdfExporter.h"
#include "folders/FolderServices.h"
#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "platform/ui/desktop/MailMessage.h"
#include "shell/ApplicationViewController.h"
#include "shell/support/Logger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>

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
    platform::Error failure;
    if (platform::SafeFileWrite::replaceWithCopy(source, destination, &failure))
        return platform::Error();
    return platform::Error(
        platform::CocoaErrorDomain,
        platform::SafeFileWrite::isOutOfSpace(failure) ? platform::FileWriteOutOfSpaceError
                                                       : platform::FileWriteNoPermissionError,
        QCoreApplication::translate("FileViewController", "“%1” could not be exported. %2")
            .arg(QFileInfo(source).fileName(), failure.description()));
}

} // namespace

DocumentExporter::DocumentExporter(FileViewController *editor, DocumentSession *session)
    : QObject(editor)
    , m_editor(editor)
    , m_session(session) {}

FileView *DocumentExporter::shownView() const {
    return m_editor->isViewLoaded() ? m_editor->fileView() : nullptr;
}

void DocumentExporter::presentAlert(QWidget *view, const QString &title, const QString &message) {
    platform::ViewController *presenter = nullptr;
    if (platform::Window *window = platform::Window::windowOf(view))
        presenter = window->rootViewController();
    if (!presenter)
        presenter = FolderServices::rootController(view);
    if (!presenter)
        return;
    auto *alert = new platform::Alert(title, message);
    alert->addAction(QStringLiteral("OK"));
    presenter->presentViewController(alert, true);
}

void DocumentExporter::presentAlert(const QString &title, const QString &message) {
    presentAlert(shownView(), title, message);
}

// ---- Print ----

void DocumentExporter::print() {
    FileView *view = shownView();
    if (!view)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    DocumentPrinter::prepare(printer.get(),
                             QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                                         QFileInfo(m_session->path()).fileName()));
    QPointer<DocumentExporter> self(this);
    platform::DesktopServices::shared().choosePrinter(
        view->window(), printer.get(), [self, printer](bool accepted) {
            FileView *shown = self ? self->shownView() : nullptr;
            if (!accepted || !shown)
                return;
            KELVORA_LOG(Logger::LevelInfo,
                        QStringLiteral("Will Start Print Job %1").arg(printer->docName()));
            platform::Error error;
            if (!DocumentPrinter::print(shown->text(), shown->font(), printer.get(), &error)) {
                self->presentAlert(QString(), error.description());
                return;
            }
            KELVORA_LOG(Logger::LevelInfo,
                        QStringLiteral("Did Finish  Print Job %1").arg(printer->docName()));
        });
}

// ---- PDF ----

void DocumentExporter::exportAsPDF() {
    FileView *view = shownView();
    if (!view)
        return;
    platform::DesktopServices::SaveRequest request;
    request.title = tr("Export As PDF");
    // Beside the document, where its PDF is looked for first.
    const QFileInfo document(m_session->path());
    request.suggestedPath = QDir(document.absolutePath())
                                .filePath(document.completeBaseName() + QStringLiteral(".pdf"));
    request.nameFilter = tr("PDF documents (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    QPointer<DocumentExporter> self(this);
    platform::DesktopServices::shared().chooseSaveLocation(
        view->window(), request, [self](const QString &chosen) {
            FileView *shown = self ? self->shownView() : nullptr;
            if (chosen.isEmpty() || !shown)
                return;
            platform::Error error;
            if (!PdfExporter::write(shown->text(), rootSettings().font(), chosen, &error))
                self->presentAlert(QString(), error.description());
            else
                self->m_exportFileUrl = QUrl::fromLocalFile(chosen);
        });
}

// ---- Mail ----

void DocumentExporter::emailD() {
    FileView *view = shownView();
    if (!view)
        return;
    platform::DesktopServices &services = platform::DesktopServices::shared();
    if (!services.canSendMail()) {
        presentAlert(tr("Can't send email"),
                     tr("You must setup email on your phone before you can use this feature"));
        return;
    }
    platform::MailMessage message;
    message.subject = QFileInfo(m_session->path()).fileName();
    message.body = view->text().replace(QLatin1Char('\t'), QStringLiteral("    "));
    QPointer<DocumentExporter> self(this);
    // The document goes along as it is on disk once the text shown has been saved.
    m_session->withSavedFile(
        [self, message](const QString &file, const platform::Error &error) mutable {
            if (!self)
                return;
            if (error)
                self->presentAlert(QString(), error.description());
            message.attachmentPath = file;
            platform::DesktopServices::shared().sendMail(
                message, [self](const platform::Error &mailError) {
                    if (self && mailError)
                        self->presentAlert(tr("Error Emailing Document"), mailError.description());
                });
        });
}

// ---- Export and open in ----

void DocumentExporter::exportDocument() {
    if (!shownView())
        return;
    QPointer<DocumentExporter> self(this);
    m_session->withSavedFile([self](const QString &source, const platform::Error &error) {
        if (!self)
            return;
        if (error)
            self->presentAlert(QString(), error.description());
        else if (!source.isEmpty())
            self->chooseExportPlace(source);
    });
}

void DocumentExporter::chooseExportPlace(const QString &source) {
    FileView *view = shownView();
    if (!view)
        return;
    const QFileInfo info(source);
    platform::DesktopServices::SaveRequest request;
    request.title = tr("Export To Cloud Storage");
    request.suggestedPath = exportFolder() + QLatin1Char('/') + info.fileName();
    request.defaultSuffix = info.suffix();
    QPointer<DocumentExporter> self(this);
    platform::DesktopServices::shared().chooseSaveLocation(
        view->window(), request, [self, source](const QString &chosen) {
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

void DocumentExporter::openIn() {
    if (!shownView())
        return;
    QPointer<DocumentExporter> self(this);
    m_session->withSavedFile([self](const QString &file, const platform::Error &error) {
        if (!self)
            return;
        if (error) {
            self->presentAlert(QString(), error.description());
            return;
        }
        if (file.isEmpty())
            return;
        if (!platform::DesktopServices::shared().openUrl(QUrl::fromLocalFile(file)))
            self->presentAlert(
                QString(), tr("No application could open “%1”.").arg(QFileInfo(file).fileName()));
    });
}

} // namespace editor
