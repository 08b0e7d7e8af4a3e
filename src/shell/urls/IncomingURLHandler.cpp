#include "shell/urls/IncomingURLHandler.h"

#include "platform/CocoaErrors.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/ItemViewController.h"
#include "shell/PathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/StringAdditions.h"
#include "shell/urls/HandedOverFile.h"
#include "shell/urls/URLCommand.h"
#include "shell/urls/URLFileWriting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace shell {

const QString IncomingURLHandler::SnippetCallbackScheme = QStringLiteral("kelvora-get-snippets-xc");

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("IncomingURLHandler", text);
}

QString joined(const QString &folder, const QString &name) {
    return QDir(folder).filePath(name);
}

bool hasExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < name.size() - 1;
}

// The entry a command that names path means: the one that holds path's name, also where the two
// names differ only in letter case or composition; else path itself.
QString entryHoldingName(const QString &path) {
    const QString taken = FileManagerAdditions::pathTakingName(path);
    return taken.isNull() ? path : taken;
}

platform::Error namesNoFile() {
    return platform::Error(URLCommand::ErrorDomain, URLCommand::NoName,
                           tr("The link cannot be opened: it names no file."));
}

// Nothing is opened, and the text the link carries is written nowhere.
platform::Error noSuchDocument(const URLCommand &command) {
    const QString named =
        (command.folderComponents() + QStringList{command.name()}).join(QLatin1Char('/'));
    return platform::Error(platform::CocoaErrorDomain, platform::FileNoSuchFileError,
                           tr("There is no document “%1” to open.").arg(named));
}

} // namespace

IncomingURLHandler::IncomingURLHandler(const DelegateContext &context)
    : m_context(context) {}

QString IncomingURLHandler::localRoot() {
    PathServices *services = DelegateContext::syncController();
    return services ? services->localRoot() : QString();
}

QString IncomingURLHandler::defaultExtension() {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    PathServices *services = DelegateContext::syncController();
    const QString stored = services ? services->defaultTextFileType() : QString();
    return plain.match(stored).hasMatch() ? stored : QStringLiteral("txt");
}

bool IncomingURLHandler::handle(const QUrl &url) {
    if (!url.isValid() || !m_context.isValid())
        return false;
    if (url.scheme() == SnippetCallbackScheme && handleSnippetCallback(url))
        return true;
    if (url.isLocalFile())
        return HandedOverFile(m_context).handle(url);
    if (handleDropboxRedirect(url))
        return true;
    return handleCommand(url);
}

bool IncomingURLHandler::handleSnippetCallback(const QUrl &url) {
    const auto &snippets = ShellServices::shared().handleSnippetCallbackURL;
    return snippets && snippets(url);
}

bool IncomingURLHandler::handleDropboxRedirect(const QUrl &url) {
    const auto &dropbox = ShellServices::shared().handleDropboxRedirectURL;
    if (!dropbox)
        return false;
    return dropbox(url, [](bool linked) {
        // The outcome arrives later; whoever is the application's path controller then hears it.
        PathServices *services = DelegateContext::syncController();
        if (linked) {
            platform::NotificationCenter::defaultCenter().post(DropboxLoginSuccessNotification,
                                                               nullptr);
            if (services)
                services->loginSuccess();
        } else if (services) {
            services->loginFailed();
        }
    });
}

void IncomingURLHandler::prepareForCommand() {
    // Only for a command that is carried out: one refused leaves the window as it was.
    m_context.markLocalDocument();
    if (WindowHost *host = m_context.host())
        host->showRootControllerInWindow();
}

bool IncomingURLHandler::handleCommand(const QUrl &url) {
    const URLCommand command = URLCommand::parse(url);
    if (command.kind() == URLCommand::Kind::NotACommand) {
        refuse(platform::Error(URLCommand::ErrorDomain, URLCommand::UnknownCommand,
                               tr("The link cannot be opened: it is not a command Kelvora "
                                  "knows.")));
        return false;
    }
    if (command.isRefused()) {
        refuse(command.error());
        return false;
    }
    ApplicationViewController *root = m_context.applicationViewController();
    PathServices *services = DelegateContext::syncController();
    if (!root || !services)
        return false;
    // Every command works in the Documents folder: one that is missing is said so, not made.
    platform::Error missing;
    if (!services->ensureLocalRoot(&missing)) {
        refuse(missing);
        return false;
    }
    switch (command.kind()) {
    case URLCommand::Kind::NewFile:
        prepareForCommand();
        root->newFile(nullptr);
        return true;
    case URLCommand::Kind::Create:
        return createFile(command);
    case URLCommand::Kind::Search:
        return search(command);
    case URLCommand::Kind::Open:
        return open(command);
    case URLCommand::Kind::NewAtPath:
        return newAtPath(command);
    case URLCommand::Kind::NotACommand:
        break;
    }
    return false;
}

void IncomingURLHandler::refuse(const platform::Error &error) {
    m_context.presentError(error);
}

bool IncomingURLHandler::staysInsideLocalRoot(const QString &path) {
    // Whatever exists of the path is resolved, links included, and must stay below the root.
    QString existing = path;
    while (!existing.isEmpty() && !QFileInfo(existing).exists() &&
           !QFileInfo(existing).isSymLink()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    const QString root = QFileInfo(localRoot()).canonicalFilePath();
    return !resolved.isEmpty() && !root.isEmpty() &&
           StringAdditions::isPathEqualOrInsideFolder(resolved, root);
}

QString IncomingURLHandler::folderFor(const URLCommand &command) {
    QString folder = localRoot();
    for (const QString &name : command.folderComponents())
        folder = entryHoldingName(joined(folder, name));
    if (!staysInsideLocalRoot(folder)) {
        refuse(platform::Error(URLCommand::ErrorDomain, URLCommand::ForbiddenName,
                               tr("The link cannot be opened: it leads outside the Documents "
                                  "folder.")));
        return {};
    }
    return folder;
}

void IncomingURLHandler::openDocument(const QString &path) {
    ApplicationViewController *root = m_context.applicationViewController();
    root->openItem(path, false);
    // A link that opens a document is followed to write in it.
    root->moveKeyboardIntoDocument(path);
}

void IncomingURLHandler::openLevels(const QString &folder) {
    ApplicationViewController *root = m_context.applicationViewController();
    QString level = localRoot();
    root->openItem(level, false);
    const QString below = StringAdditions::pathTailBelowFolder(folder, level);
    for (const QString &name : StringAdditions::pathComponents(below)) {
        level = joined(level, name);
        root->openItem(level, false);
    }
}

bool IncomingURLHandler::appendText(const QString &text, const QString &path) {
    if (!staysInsideLocalRoot(path)) {
        refuse(platform::Error(URLCommand::ErrorDomain, URLCommand::ForbiddenName,
                               tr("The link cannot be opened: it leads outside the Documents "
                                  "folder.")));
        return false;
    }
    platform::Error error;
    if (!URLFileWriting::append(text, path, QStringConverter::Utf8, &error)) {
        refuse(error);
        return false;
    }
    return true;
}

bool IncomingURLHandler::createFile(const URLCommand &command) {
    const QString name =
        QStringLiteral("Untitled-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")) +
        QLatin1Char('.') + defaultExtension();
    const QString path = entryHoldingName(joined(localRoot(), name));
    if (!appendText(command.text(), path))
        return false;
    prepareForCommand();
    m_context.applicationViewController()->openItem(localRoot(), false);
    openDocument(path);
    return true;
}

bool IncomingURLHandler::search(const URLCommand &command) {
    prepareForCommand();
    ApplicationViewController *root = m_context.applicationViewController();
    root->openItem(localRoot(), false);
    root->search(command.name());
    return true;
}

bool IncomingURLHandler::newAtPath(const URLCommand &command) {
    if (command.name().isEmpty()) {
        refuse(namesNoFile());
        return false;
    }
    const QString folder = folderFor(command);
    if (folder.isNull())
        return false;
    QString name = command.name();
    if (!hasExtension(name))
        name += QLatin1Char('.') + defaultExtension();
    const QString path = entryHoldingName(joined(folder, name));
    if (!appendText(command.text(), path))
        return false;
    prepareForCommand();
    openLevels(folder);
    openDocument(path);
    return true;
}

bool IncomingURLHandler::open(const URLCommand &command) {
    const QString folder = folderFor(command);
    if (folder.isNull())
        return false;
    const auto find = [&folder](const QString &wanted) {
        return FileManagerAdditions::pathTakingName(joined(folder, wanted));
    };
    QString path = command.name().isEmpty() ? QString() : find(command.name());
    if (path.isNull() && !command.name().isEmpty() && !hasExtension(command.name()))
        path = find(command.name() + QLatin1Char('.') + defaultExtension());
    if (path.isNull()) {
        refuse(command.name().isEmpty() ? namesNoFile() : noSuchDocument(command));
        return false;
    }
    if (!staysInsideLocalRoot(path)) {
        refuse(platform::Error(URLCommand::ErrorDomain, URLCommand::ForbiddenName,
                               tr("The link cannot be opened: it leads outside the Documents "
                                  "folder.")));
        return false;
    }
    if (command.hasText() && !appendText(QLatin1Char('\n') + command.text(), path))
        return false;
    prepareForCommand();
    ApplicationViewController *root = m_context.applicationViewController();
    // The document shown already stays where it is, with its caret and its unsaved words: what
    // is appended is a change from elsewhere, which its editor merges into the text as any other.
    ItemViewController *shown = root->documentShown(path);
    if (!shown) {
        openLevels(folder);
        openDocument(path);
        return true;
    }
    shown->syncViewWithDisk(false);
    root->moveKeyboardIntoDocument(path);
    return true;
}

} // namespace shell
