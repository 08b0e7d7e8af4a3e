#pragma once

#include "shell/urls/DelegateContext.h"

#include <QUrl>

namespace shell {

class URLCommand;

// What the application does with a URL handed to it, on the delegate at hand: a snippet callback
// goes to the snippet client, a file URL is a handed-over file, the Dropbox authorisation redirect
// goes to the Dropbox client, and anything else is a URL command on the application's own scheme.
// A refused command (malformed, or leading outside the Documents folder) is answered with an
// alert that says why.
class IncomingURLHandler {
public:
    static const QString SnippetCallbackScheme;

    explicit IncomingURLHandler(const DelegateContext &context);

    // True when the URL was handled; false for a command that did not apply or was refused.
    bool handle(const QUrl &url);

private:
    bool handleSnippetCallback(const QUrl &url);
    bool handleDropboxRedirect(const QUrl &url);
    bool handleCommand(const QUrl &url);
    void prepareForCommand();

    bool createFile(const URLCommand &command);
    bool search(const URLCommand &command);
    bool newAtPath(const URLCommand &command);
    bool open(const URLCommand &command);

    // The folder of the command's path below the local root (each folder the one that holds its
    // name, whatever its letter case or composition), or a null string (with an alert) when it
    // would lead outside it.
    QString folderFor(const URLCommand &command);
    // Opens the document at path in the root controller with the keyboard in its text.
    void openDocument(const QString &path);
    // Opens the local root, then each folder down to folder, one level at a time.
    void openLevels(const QString &folder);
    bool appendText(const QString &text, const QString &path);
    bool staysInsideLocalRoot(const QString &path);
    void refuse(const platform::Error &error);

    static QString localRoot();
    static QString defaultExtension();

    DelegateContext m_context;
};

} // namespace shell
