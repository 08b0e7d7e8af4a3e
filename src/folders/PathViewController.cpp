#include "folders/PathViewController.h"

#include "folders/FolderServices.h"
#include "folders/PathView.h"
#include "folders/PathViewWrapper.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/LiveSettings.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/views/Button.h"
#include "shell/views/MenuView.h"
#include "shell/views/ViewSettings.h"
#include "store/PathController.h"
#include "store/SyncedNames.h"

#include <QFileInfo>

#include <cmath>

namespace {

QString parentFolder(const QString &path) {
    return QFileInfo(path).path();
}

QString joined(const QString &folder, const QString &name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

PathViewController::PathViewController(QObject *parent)
    : TextFieldViewController(parent) {
    // The title follows the file-extension setting, without any path-change message.
    shell::LiveSettings::onChange(this, {shell::ShowFileExtensionsDefaultsKey}, [this] {
        if (!m_path.isNull())
            setPath(m_path, m_isDirectory);
    });
    shell::LiveSettings::onChange(this, {shell::AllCapsHeadingsDefaultsKey}, [this] {
        if (isViewLoaded())
            pathView()->update();
    });
}

void PathViewController::loadView() {
    auto *wrapper = new PathViewWrapper;
    wrapper->pathView()->setController(this);
    wrapper->pathView()->setText(title());
    // The title field is what a screen reader meets; the bar around it goes unnamed.
    wrapper->pathView()->setAccessibleName(m_isDirectory ? tr("Folder title")
                                                         : tr("Document title"));
    wrapper->pathView()->setAccessibleDescription(m_isDirectory ? tr("Renames the folder")
                                                                : tr("Renames the document"));
    // The folder's and the document's title stand side by side: their menus have names of
    // their own.
    wrapper->popupMenuButton()->setAccessibleName(m_isDirectory ? tr("Folder Menu")
                                                                : tr("Document Menu"));
    QObject::connect(wrapper->popupMenuButton(), &QAbstractButton::clicked, this,
                     [this] { showPopupMenu(); });
    setView(wrapper);
    TextFieldViewController::loadView();
}

QWidget *PathViewController::pathViewWrapper() {
    return view();
}

PathView *PathViewController::pathView() {
    return static_cast<PathViewWrapper *>(view())->pathView();
}

QLineEdit *PathViewController::textField() {
    return pathView();
}

void PathViewController::beginRenaming() {
    PathView *field = pathView();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAllWithNoMenuController();
}

void PathViewController::setPath(const QString &path, bool isDirectory) {
    m_isDirectory = isDirectory;
    const QString old = m_path;
    const bool changed = old != path || old.isNull();
    if (changed && m_delegate)
        m_delegate->pathViewWillChangePath(this, old, path);
    m_path = path;
    const shell::ApplicationViewController *root =
        FolderServices::rootController(isViewLoaded() ? view() : nullptr);
    QString name = root ? root->displayNameForPath(path, isDirectory) : QFileInfo(path).fileName();
    setTitle(name.normalized(QString::NormalizationForm_C));
    if (changed && m_delegate)
        m_delegate->pathViewDidChangePath(this, old, path);
}

void PathViewController::setTitle(const QString &title) {
    const bool changed = !m_hasTitle || title != shell::ViewController::title();
    m_hasTitle = true;
    shell::ViewController::setTitle(title);
    if (isViewLoaded()) {
        pathView()->setText(title);
        pathView()->update();
    }
    if (changed && m_delegate)
        m_delegate->pathViewChangedTitle(this);
    updateTextColorForNewTitle(title);
}

QString PathViewController::pathFromTitle(const QString &typed) const {
    QString name = typed;
    if (name.trimmed().isEmpty())
        name = tr("Untitled");
    else if (name.startsWith(QLatin1Char('.')))
        name = tr("Untitled") + QLatin1Char('.') + name;
    name = name.trimmed();
    name.replace(QLatin1Char(';'), QLatin1Char('-'));
    name.replace(QLatin1Char('~'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char(':'));
    name.replace(QLatin1Char('/'), QLatin1Char(':'));

    const shell::ApplicationViewController *root =
        FolderServices::rootController(const_cast<PathViewController *>(this)->isViewLoaded()
                                           ? const_cast<PathViewController *>(this)->view()
                                           : nullptr);
    const bool showExtensions = root && root->showFileExtensions();
    const QString folder = parentFolder(m_path);
    if (showExtensions) {
        // Only a document takes the default extension.
        if (!m_isDirectory && SyncedNames::writtenExtensionOfName(name).isEmpty())
            name += QLatin1Char('.') + PathController::defaultTextFileType();
        return joined(folder, name);
    }
    // With extensions hidden the item keeps its own, a folder as well as a document.
    const QString storedExtension =
        SyncedNames::writtenExtensionOfName(QFileInfo(m_path).fileName());
    if (!storedExtension.isEmpty() && SyncedNames::writtenExtensionOfName(name) != storedExtension)
        name += QLatin1Char('.') + storedExtension;
    return joined(folder, name);
}

bool PathViewController::isValidPath(const QString &path) const {
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)) ||
        QFile::encodeName(name).size() > 255)
        return false;
    // The item itself may take another case or composition of its own name; any other entry of
    // the same name blocks the rename (two names that differ only in case can coexist on disk,
    // and a rename must replace neither).
    return FileManagerAdditions::pathTakingName(path, m_path).isNull();
}

void PathViewController::updateTextColorForNewTitle(const QString &typed) {
    if (!isViewLoaded())
        return;
    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    const shell::ApplicationViewController *root = FolderServices::rootController(view());
    const bool valid = isValidPath(pathFromTitle(typed));
    QPalette colours = pathView()->palette();
    colours.setColor(QPalette::Text, valid || !root ? settings.ink() : root->highlightColor());
    pathView()->setPalette(colours);
}

PathController::Placement PathViewController::placement() const {
    const PathController *store = FolderServices::currentPathController();
    return store ? store->placementOf(m_path) : PathController::Placement::Outside;
}

void PathViewController::restoreTitle() {
    if (!isViewLoaded())
        return;
    const QSignalBlocker blocker(pathView());
    pathView()->setText(title());
}

void PathViewController::presentError(const platform::Error &error) {
    if (shell::ApplicationViewController *root =
            FolderServices::rootController(isViewLoaded() ? view() : nullptr))
        root->presentError(error);
}

bool PathViewController::textChangeAllowed(const QString &newText) {
    if (placement() == PathController::Placement::LocalRoot) {
        // The title is whole again before the alert takes the keyboard and so ends the editing.
        restoreTitle();
        presentError(PathController::documentsFolderCannotBeRenamedError());
        return false;
    }
    updateTextColorForNewTitle(newText);
    return true;
}

void PathViewController::textFieldDidBeginEditing(QLineEdit *field) {
    Q_UNUSED(field);
    if (auto *wrapper = qobject_cast<PathViewWrapper *>(view()))
        wrapper->pathViewBecommingFirstResponder();
}

void PathViewController::textFieldShouldReturn() {
    if (m_delegate)
        m_delegate->pathViewReturnKeypressed(this);
    if (pathView()->hasFocus())
        pathView()->clearFocus();
}

void PathViewController::textFieldShouldCancel() {
    restoreTitle();
    textFieldShouldReturn();
}

void PathViewController::textFieldDidEndEditing() {
    if (auto *wrapper = qobject_cast<PathViewWrapper *>(view()))
        wrapper->pathViewResigningFirstResponder();
    const QString typed = pathView()->text();
    const QString newPath = pathFromTitle(typed);
    const PathController::Placement placed = placement();
    if (placed == PathController::Placement::LocalRoot) {
        // The Documents folder keeps its name, whatever the field holds as its editing ends.
        setPath(m_path, m_isDirectory);
    } else if (!isValidPath(newPath)) {
        auto *alert = new platform::Alert(
            QString(), tr("The name “%1” is already taken or invalid. Please choose a different "
                          "name.")
                           .arg(typed));
        alert->addAction(QStringLiteral("OK"));
        if (shell::ApplicationViewController *root = FolderServices::rootController(view()))
            root->presentViewController(alert, true);
        else
            delete alert;
        setPath(m_path, m_isDirectory);
    } else if (newPath != m_path) {
        platform::Error error;
        bool moved = false;
        if (placed == PathController::Placement::Item) {
            PathController *store = FolderServices::currentPathController();
            // A remembered folder renamed is remembered anew as this window shows it.
            const shell::WindowHost *host = shell::WindowHost::of(view());
            moved = store->moveItemAtPath(m_path, newPath, &error,
                                          host ? host->rememberingWindow() : RememberingWindow());
        } else {
            moved = renameFileWithName(m_path, newPath, &error);
        }
        if (!moved) {
            presentError(error
                             ? error
                             : platform::Error(QString(), 0, tr("The item could not be renamed.")));
            setPath(m_path, m_isDirectory);
        }
    }
    updateTextColorForNewTitle(pathView()->text());
    pathView()->update();
}

bool PathViewController::renameFileWithName(const QString &oldPath, const QString &newPath,
                                            platform::Error *error) {
    if (!QFileInfo::exists(oldPath)) {
        platform::Error::assign(
            error, platform::Error(QString(), 0, tr("File %1 doesn't exist.").arg(oldPath)));
        return false;
    }
    // Only a document is renamed here; a folder only ever by the store.
    if (QFileInfo(oldPath).isDir()) {
        platform::Error::assign(
            error,
            platform::Error(QString(), 0,
                            tr("“%1” is a folder; only documents outside the Documents folder are "
                               "renamed here.")
                                .arg(QFileInfo(oldPath).fileName())));
        return false;
    }
    if (!FileManagerAdditions::my_moveItemAtPath(oldPath, newPath, error))
        return false;
    setPath(newPath, m_isDirectory);
    // The renamed outside document is presented again by the document browser of its own window
    // (the pane's own browser screen is in no window).
    shell::WindowHost *host = shell::WindowHost::of(view());
    shell::DocumentBrowserScreen *browser = host ? host->documentBrowserViewController() : nullptr;
    if (!browser) {
        auto *item = dynamic_cast<shell::ItemViewController *>(m_delegate);
        shell::BrowserViewController *pane = item ? item->browserViewController() : nullptr;
        browser = pane ? pane->documentBrowserViewController() : nullptr;
    }
    if (browser)
        browser->presentDocumentAtURL(QUrl::fromLocalFile(newPath));
    return true;
}

void PathViewController::showPopupMenu() {
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    menu->removeAllItems();
    if (m_delegate)
        m_delegate->pathViewPopupMenuView(this);
    if (menu->items().isEmpty())
        return;
    shell::ApplicationViewController *root = FolderServices::rootController(view());
    if (!root)
        return;
    menu->setAnchorView(pathView());
    menu->setOffsetPosition(QPointF(0, std::floor(root->leading() / 2)));
    menu->setAnchorRelativePosition(1);
    menu->show(root->applicationView());
}
