#pragma once

#include "platform/Error.h"

#include <QString>

#include <functional>

class QPrinter;
class QUrl;
class QWidget;

namespace platform {

struct MailMessage;

// The desktop's dialogs and hand-offs that documents leave the program through: the file
// dialog that picks where a copy goes, the print dialog, opening a file or URL with the
// application the desktop chooses, and the mail program. Every call returns at once and answers
// through its handler, so no caller waits in a modal loop; tests install their own services.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    struct SaveRequest {
        QString title;
        // Folder and name offered first.
        QString suggestedPath;
        // A file-dialog name filter such as "PDF documents (*.pdf)"; empty for all files.
        QString nameFilter;
        // Added to a chosen name that has no extension.
        QString defaultSuffix;
    };
    // Asks where to save a file; done gets the chosen absolute path, or a null string when the
    // user cancels. Choosing an existing file has been confirmed by the user.
    virtual void chooseSaveLocation(QWidget *parent, const SaveRequest &request,
                                    std::function<void(const QString &path)> done) = 0;

    // Lets the user set up printer (destination, pages, copies); done(true) when printing goes
    // ahead with it.
    virtual void choosePrinter(QWidget *parent, QPrinter *printer,
                               std::function<void(bool accepted)> done) = 0;

    // Opens url (a file or a web address) with the desktop's application for it.
    virtual bool openUrl(const QUrl &url) = 0;

    // Whether a mail program can be asked to compose a message.
    virtual bool canSendMail() = 0;
    // Opens a new message in the mail program; done gets a null error once it has taken it.
    virtual void sendMail(const MailMessage &message, std::function<void(const Error &)> done) = 0;

    // The services in use: the built-in ones unless a test installed others.
    static DesktopServices &shared();
    // Installs services (not owned); nullptr goes back to the built-in ones.
    static void install(DesktopServices *services);
};

} // namespace platform
