#include "platform/ui/documents/DocumentPickerViewController.h"

#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/ui/Window.h"
#include "platform/ui/documents/ContentTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

namespace platform {

namespace {

QList<QPointer<DocumentPickerViewController>> &livePickers() {
    static QList<QPointer<DocumentPickerViewController>> pickers;
    return pickers;
}

} // namespace

DocumentPickerViewController::DocumentPickerViewController(const QStringList &documentTypes,
                                                           Mode mode, QObject *parent)
    : ViewController(parent)
    , m_documentTypes(documentTypes)
    , m_mode(mode)
    , m_directory(QDir::homePath()) {
    livePickers().append(this);
}

DocumentPickerViewController::~DocumentPickerViewController() {
    livePickers().removeAll(this);
}

QList<DocumentPickerViewController *> DocumentPickerViewController::visiblePickers() {
    QList<DocumentPickerViewController *> shown;
    for (const QPointer<DocumentPickerViewController> &picker : livePickers()) {
        if (picker && !picker->m_answered && picker->window())
            shown.append(picker);
    }
    return shown;
}

void DocumentPickerViewController::setDirectory(const QString &folder) {
    m_directory = folder;
    if (m_dialog)
        m_dialog->setDirectory(folder);
}

void DocumentPickerViewController::loadView() {
    auto *view = new QWidget();
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *dialog = new QFileDialog(view, Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(m_directory);
    const QStringList patterns = ContentTypes::namePatternsForTypes(m_documentTypes);
    QStringList filters;
    if (!patterns.isEmpty())
        filters << tr("Documents (%1)").arg(patterns.join(QLatin1Char(' ')));
    filters << tr("All files (*)");
    dialog->setNameFilters(filters);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &file) { pickDocumentAtURL(QUrl::fromLocalFile(file)); });
    connect(dialog, &QFileDialog::rejected, this, &DocumentPickerViewController::cancel);
    layout->addWidget(dialog);
    m_dialog = dialog;
    setView(view);
}

QUrl DocumentPickerViewController::importCopy(const QUrl &url, Error *error) const {
    const QString source = url.toLocalFile();
    const QFileInfo info(source);
    // What stands there (a pipe, a device) is for the copy to judge, and refuse in its words.
    if (!url.isLocalFile() || !info.exists()) {
        Error::assign(error,
                      Error(CocoaErrorDomain, FileReadNoSuchFileError,
                            tr("The document “%1” couldn’t be found.").arg(info.fileName())));
        return {};
    }
    const QString inbox = Sandbox::inboxPath();
    if (!Sandbox::ensureFolder(inbox, error))
        return {};
    const QString name = info.fileName();
    QString destination = QDir(inbox).filePath(name);
    for (int number = 2; QFileInfo::exists(destination); ++number) {
        const QString suffix =
            info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
        destination = QDir(inbox).filePath(info.completeBaseName() +
                                           QStringLiteral(" %1").arg(number) + suffix);
    }
    Error failure;
    if (!SafeFileWrite::createCopy(source, destination, &failure)) {
        Error::assign(
            error,
            Error(CocoaErrorDomain, FileReadUnknownError,
                  tr("The document “%1” couldn’t be copied: %2").arg(name, failure.description())));
        return {};
    }
    return QUrl::fromLocalFile(destination);
}

void DocumentPickerViewController::finish() {
    m_answered = true;
    if (window())
        dismissViewController(true);
}

void DocumentPickerViewController::pickDocumentAtURL(const QUrl &url) {
    if (m_answered)
        return;
    QUrl handedOver = url;
    if (m_mode == Mode::Import) {
        Error error;
        handedOver = importCopy(url, &error);
        m_lastError = error;
    }
    QPointer<DocumentPickerViewController> self(this);
    DocumentPickerDelegate *delegate = m_delegate;
    finish();
    if (!delegate)
        return;
    if (handedOver.isValid())
        delegate->documentPickerDidPickDocumentAtURL(self, handedOver);
    else
        delegate->documentPickerWasCancelled(self);
}

void DocumentPickerViewController::cancel() {
    if (m_answered)
        return;
    QPointer<DocumentPickerViewController> self(this);
    DocumentPickerDelegate *delegate = m_delegate;
    finish();
    if (delegate)
        delegate->documentPickerWasCancelled(self);
}

} // namespace platform
