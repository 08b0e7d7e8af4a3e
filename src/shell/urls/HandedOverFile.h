#pragma once

#include "platform/Error.h"
#include "shell/urls/DelegateContext.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

namespace shell {

class DocumentBrowserScreen;

// A file handed over by another application (a file URL, normally a copy in the Inbox): it is
// written into the Documents folder, or beside itself when it is not in the Inbox, and presented
// through a fresh document browser screen. When the name is taken (also by a document whose name
// differs only in letter case or composition), the user chooses between "Replace" (that
// document), "Keep Both" (a numbered copy) and "Stop"; nothing is replaced without that choice.
// A file that cannot be read, is too large or is not text is refused with an alert, and nothing is
// written; so is one for the Documents folder while that is missing (it is not made anew).
class HandedOverFile {
public:
    explicit HandedOverFile(const DelegateContext &context);

    // True for every file URL, as the platform expects; what happened is shown to the user.
    bool handle(const QUrl &url);

    // The file lies in the sandbox's Inbox (compared by path components).
    static bool isInInbox(const QString &path);

private:
    struct Names {
        QString destination;
        QString stem;
        QString baseName;
        QString extension;
    };

    // What was handed over: its bytes, and its permissions (a copy is no more open).
    struct Contents {
        QByteArray data;
        int mode = -1;
    };

    static Names namesFor(const QString &path);
    // Shows the fresh document browser screen in the window, closing an outside document shown
    // over it; only once the file handed over is to be written.
    static void switchRoot(const DelegateContext &context, DocumentBrowserScreen *screen);
    bool readContents(const QString &path, Contents *contents, platform::Error *error) const;
    // taken: the document that holds the name, which "Replace" replaces.
    void askAboutTakenName(const Names &names, const QString &taken, const Contents &contents);
    static void write(const DelegateContext &context, QPointer<DocumentBrowserScreen> screen,
                      const Contents &contents, const QString &path, bool replace);
    static void present(const DelegateContext &context, DocumentBrowserScreen *screen,
                        const QString &path);

    DelegateContext m_context;
    QPointer<DocumentBrowserScreen> m_screen;
};

} // namespace shell
