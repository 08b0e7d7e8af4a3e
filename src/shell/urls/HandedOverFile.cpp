#include "shell/urls/HandedOverFile.h"

#include "platform/Trash.h"

#include "platform/CocoaErrors.h"
#include "platform/RegularFile.h"
#include "platform/Sandbox.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/PathServices.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/StringAdditions.h"
#include "shell/urls/URLFileWriting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace shell {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("HandedOverFile", text);
}

QString documentsFolder() {
    PathServices *services = DelegateContext::syncController();
    return services ? services->localRoot() : QString();
}

// A file from the Inbox goes into the Documents folder: true once it stands there.
bool ensureDocumentsFolder(platform::Error *error) {
    PathServices *services = DelegateContext::syncController();
    return services && services->ensureLocalRoot(error);
}

} // namespace

HandedOverFile::HandedOverFile(const DelegateContext &context)
    : m_context(context) {}

bool HandedOverFile::isInInbox(const QString &path) {
    const QString inbox = platform::Sandbox::inboxPath();
    return StringAdditions::isPathInsideFolder(QDir::cleanPath(path), QDir::cleanPath(inbox));
}

HandedOverFile::Names HandedOverFile::namesFor(const QString &path) {
    const QFileInfo info(path);
    Names names;
    names.extension = info.suffix();
    const QString fileName = info.fileName();
    names.baseName = names.extension.isEmpty()
                         ? fileName
                         : fileName.left(fileName.size() - names.extension.size() - 1);
    if (isInInbox(path)) {
        const QString documents = documentsFolder();
        names.destination = QDir(documents).filePath(fileName);
        names.stem = QDir(documents).filePath(names.baseName);
    } else {
        names.destination = path;
        names.stem = info.dir().filePath(names.baseName);
    }
    return names;
}

bool HandedOverFile::handle(const QUrl &url) {
    // Nothing in the window changes before the file is read and its name is settled: a file that
    // is refused, or a question answered "Stop", leaves the document being written as it was.
    const QString path = QDir::cleanPath(url.toLocalFile());
    Contents contents;
    platform::Error error;
    if (!readContents(path, &contents, &error) ||
        (isInInbox(path) && !ensureDocumentsFolder(&error))) {
        URLFileWriting::removeInbox();
        m_context.presentError(error);
        return true;
    }
    if (const auto &make = ShellServices::shared().makeDocumentBrowserViewController) {
        m_screen = make();
        if (m_screen && !m_screen->parent())
            m_screen->setParent(m_context.delegateObject());
    }
    const Names names = namesFor(path);
    // A document whose name differs only in case or composition holds the name already.
    const QString taken = FileManagerAdditions::pathTakingName(names.destination);
    if (taken.isNull()) {
        write(m_context, m_screen, contents, names.destination, false);
        return true;
    }
    // The Inbox goes at once; the data waits for the user's answer.
    URLFileWriting::removeInbox();
    askAboutTakenName(names, taken, contents);
    return true;
}

void HandedOverFile::switchRoot(const DelegateContext &context, DocumentBrowserScreen *screen) {
    platform::Window *window = context.window();
    if (!window || !screen)
        return;
    if (context.showsRootController()) {
        window->transitionToRootViewController(screen, 0, 0);
        return;
    }
    if (!context.isScene())
        return;
    if (WindowHost *host = context.host())
        host->closeOutsideDocument();
    window->setRootViewController(screen);
}

bool HandedOverFile::readContents(const QString &path, Contents *contents,
                                  platform::Error *error) const {
    const QString shown = QFileInfo(path).fileName();
    const auto fail = [error](int code, const QString &why) {
        platform::Error::assign(error, platform::Error(platform::CocoaErrorDomain, code, why));
        return false;
    };
    const auto tooLarge = [&] {
        return fail(platform::FileTooLargeError, tr("\"%1\" is too large to open.").arg(shown));
    };
    platform::Error unread;
    platform::RegularFile file =
        platform::RegularFile::openForReading(path, platform::RegularFile::Links::Follow, &unread);
    if (!file.isOpen())
        return fail(platform::FileReadUnknownError, unread.description());
    if (file.size() > StringAdditions::MaximumTextFileSize)
        return tooLarge();
    const std::optional<QByteArray> data =
        file.read(StringAdditions::MaximumTextFileSize + 1, &unread);
    if (!data)
        return fail(platform::FileReadUnknownError, unread.description());
    if (data->size() > StringAdditions::MaximumTextFileSize)
        return tooLarge();
    contents->data = *data;
    platform::Error decodeError;
    if (StringAdditions::decodeText(contents->data, nullptr, &decodeError).isNull())
        return fail(platform::FileReadCorruptFileError,
                    tr("\"%1\" cannot be opened: it is not a text file.").arg(shown));
    contents->mode = file.permissions();
    return true;
}

void HandedOverFile::askAboutTakenName(const Names &names, const QString &taken,
                                       const Contents &contents) {
    auto *alert = new platform::Alert(
        tr("%1 already exist").arg(names.baseName),
        tr("A file with the same name already exists in this folder location. Do you want to "
           "overwrite the existing file or want to keep both?"));
    const DelegateContext context = m_context;
    const QPointer<DocumentBrowserScreen> screen = m_screen;
    // Replacing puts the old file in the trash, from where the user can take it back.
    alert->addAction(
        QStringLiteral("Replace"), platform::Alert::ActionStyle::Destructive,
        [context, screen, contents, taken]() { write(context, screen, contents, taken, true); });
    alert->addAction(QStringLiteral("Keep Both"), platform::Alert::ActionStyle::Default,
                     [context, screen, contents, names]() {
                         const QString free =
                             URLFileWriting::getNextAvailableFileName(names.stem, names.extension);
                         if (free.isNull()) {
                             context.presentError(platform::Error(
                                 platform::CocoaErrorDomain, platform::FileWriteFileExistsError,
                                 tr("There is no free name left for a copy "
                                    "of \"%1\"; nothing was written.")
                                     .arg(names.baseName)));
                             return;
                         }
                         write(context, screen, contents, free, false);
                     });
    alert->addAction(QStringLiteral("Stop"), platform::Alert::ActionStyle::Cancel);
    // Over what the window shows, which stays until the answer: "Stop" changes nothing.
    WindowHost *host = m_context.host();
    platform::ViewController *shown = host ? host->topmostViewController() : nullptr;
    if (shown)
        shown->presentViewController(alert, false);
    else
        delete alert;
}

void HandedOverFile::write(const DelegateContext &context, QPointer<DocumentBrowserScreen> screen,
                           const Contents &contents, const QString &path, bool replace) {
    platform::Error error;
    bool written = false;
    if (replace) {
        // The editor that may hold the document replaced keeps its words in it first; then the
        // old file goes to the trash (or a copy beside it), so the choice can be undone.
        switchRoot(context, screen);
        written = platform::Trash::replaceKeepingOld(path, contents.data, nullptr, &error);
        URLFileWriting::removeInbox();
    } else {
        // A new file: the window changes only once it is written, and the copy on its way in
        // is gone by then.
        written =
            URLFileWriting::writeAtomically(contents.data, path, false, &error, contents.mode);
        URLFileWriting::removeInbox();
        if (written)
            switchRoot(context, screen);
    }
    if (!written) {
        context.presentError(error);
        return;
    }
    present(context, screen, path);
}

void HandedOverFile::present(const DelegateContext &context, DocumentBrowserScreen *screen,
                             const QString &path) {
    // The document was handed over to be written in: the words typed next go into its text.
    if (screen) {
        screen->presentDocumentToWriteIn(QUrl::fromLocalFile(path));
        return;
    }
    // Without a document browser screen, a document of the Documents folder opens by path.
    ApplicationViewController *root = context.applicationViewController();
    platform::Window *window = context.window();
    const QString documents = documentsFolder();
    if (!root || documents.isEmpty() ||
        !StringAdditions::isPathInsideFolder(QDir::cleanPath(path), QDir::cleanPath(documents)))
        return;
    context.markLocalDocument();
    if (window && window->rootViewController() != root)
        window->setRootViewController(root);
    root->openItem(documents, false);
    root->openItem(path, false);
    root->moveKeyboardIntoDocument(path);
}

} // namespace shell
