#pragma once

#include "platform/ui/desktop/DesktopServices.h"

namespace platform {

inline const QString MailErrorDomain = QStringLiteral("MailErrorDomain");

// The desktop services over Qt: QFileDialog, QPrintDialog, QDesktopServices, and the mail
// program through xdg-email (with the document attached), else through a mailto: URL.
class QtDesktopServices : public DesktopServices {
public:
    void chooseSaveLocation(QWidget *parent, const SaveRequest &request,
                            std::function<void(const QString &path)> done) override;
    void choosePrinter(QWidget *parent, QPrinter *printer,
                       std::function<void(bool accepted)> done) override;
    bool openUrl(const QUrl &url) override;
    bool canSendMail() override;
    void sendMail(const MailMessage &message, std::function<void(const Error &)> done) override;

    // What an exit status of xdg-email means for the user (a null error for success).
    static Error errorForXdgEmailExitStatus(int status);

private:
    void sendMailThroughUrl(const MailMessage &message,
                            const std::function<void(const Error &)> &done);
};

} // namespace platform
