#include "platform/ui/desktop/QtDesktopServices.h"

#include "platform/ui/desktop/MailMessage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace platform {

namespace {

QString xdgEmail() {
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QString tr(const char *text) {
    return QCoreApplication::translate("QtDesktopServices", text);
}

Error noMailProgramError() {
    return Error(MailErrorDomain, 3, tr("No mail program is set up on this computer."));
}

} // namespace

void QtDesktopServices::chooseSaveLocation(QWidget *parent, const SaveRequest &request,
                                           std::function<void(const QString &path)> done) {
    auto *dialog = new QFileDialog(parent, request.title, request.suggestedPath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty())
        dialog->setNameFilter(request.nameFilter);
    if (!request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [done, answered](const QString &path) {
                         *answered = true;
                         done(path);
                     });
    QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
        if (!*answered) {
            *answered = true;
            done(QString());
        }
    });
    dialog->open();
}

void QtDesktopServices::choosePrinter(QWidget *parent, QPrinter *printer,
                                      std::function<void(bool accepted)> done) {
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [done](int result) { done(result == QDialog::Accepted); });
    dialog->open();
}

bool QtDesktopServices::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool QtDesktopServices::canSendMail() {
    return !xdgEmail().isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

Error QtDesktopServices::errorForXdgEmailExitStatus(int status) {
    switch (status) {
    case 0:
        return Error();
    case 2:
        return Error(MailErrorDomain, status, tr("The document to attach could not be found."));
    case 3:
        return noMailProgramError();
    case 5:
        return Error(MailErrorDomain, status,
                     tr("The mail program may not read the document to attach."));
    default:
        return Error(MailErrorDomain, status, tr("The mail program could not open a new message."));
    }
}

void QtDesktopServices::sendMail(const MailMessage &message,
                                 std::function<void(const Error &)> done) {
    const QString program = xdgEmail();
    if (program.isEmpty()) {
        sendMailThroughUrl(message, done);
        return;
    }
    const QStringList arguments = message.xdgEmailArguments();
    if (arguments.isEmpty()) {
        done(Error(MailErrorDomain, 1, tr("The document is too long for a mail message.")));
        return;
    }
    // Arguments go to the program as they are: no shell reads them.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::finished, process,
                     [process, done, answered](int status, QProcess::ExitStatus exit) {
                         if (!*answered) {
                             *answered = true;
                             done(exit == QProcess::NormalExit ? errorForXdgEmailExitStatus(status)
                                                               : errorForXdgEmailExitStatus(4));
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done, answered](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart || *answered)
                             return;
                         *answered = true;
                         done(noMailProgramError());
                         process->deleteLater();
                     });
    process->start(QIODevice::NotOpen);
}

void QtDesktopServices::sendMailThroughUrl(const MailMessage &message,
                                           const std::function<void(const Error &)> &done) {
    const QUrl url = message.mailtoUrl();
    if (url.isEmpty()) {
        done(Error(MailErrorDomain, 1, tr("The document is too long for a mail message.")));
        return;
    }
    done(QDesktopServices::openUrl(url) ? Error() : noMailProgramError());
}

} // namespace platform
