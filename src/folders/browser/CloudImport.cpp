#include "folders/browser/CloudImport.h"

#include "folders/FolderServices.h"
#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"
#include "platform/Trash.h"
#include "platform/ui/Alert.h"
#include "shell/ApplicationViewController.h"
#include "shell/ItemViewController.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/StringAdditions.h"
#include "store/PathController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

CloudImport::CloudImport(shell::ItemViewController *folderList)
    : QObject(folderList)
    , m_folderList(folderList) {}

CloudImport::~CloudImport() {
    if (m_picker)
        m_picker->setDelegate(nullptr);
}

QStringList CloudImport::documentTypes() {
    return {QStringLiteral("com.fennick.brindle.brindle"), QStringLiteral("public.plain-text"),
            QStringLiteral("public.utf8-plain-text")};
}

shell::ApplicationViewController *CloudImport::rootController() const {
    QWidget *view = m_folderList && m_folderList->isViewLoaded() ? m_folderList->view() : nullptr;
    return FolderServices::rootController(view);
}

QString CloudImport::targetFolder() const {
    PathController *store = FolderServices::currentPathController();
    const QString open = store ? store->openFolderPath() : QString();
    if (!open.isEmpty() && QFileInfo(open).isDir())
        return open;
    return m_folderList ? m_folderList->path() : QString();
}

void CloudImport::import() {
    shell::ApplicationViewController *root = rootController();
    if (!root)
        return;
    auto *picker = new platform::DocumentPickerViewController(
        documentTypes(), platform::DocumentPickerViewController::Mode::Import);
    picker->setDelegate(this);
    m_picker = picker;
    picker->setModalPresentationStyle(
        platform::DocumentPickerViewController::PresentationStyle::FormSheet);
    root->presentViewController(picker, true);
}

void CloudImport::documentPickerWasCancelled(platform::DocumentPickerViewController *picker) {
    if (picker && picker->lastError())
        presentError(picker->lastError());
}

void CloudImport::documentPickerDidPickDocumentAtURL(platform::DocumentPickerViewController *picker,
                                                     const QUrl &url) {
    Q_UNUSED(picker);
    const QString pickedPath = url.toLocalFile();
    const QString folder = targetFolder();
    if (!url.isLocalFile() || folder.isEmpty() || !checkIsText(pickedPath)) {
        removePickedCopy(pickedPath);
        relistFolder();
        return;
    }
    const QString targetPath = QDir(folder).filePath(QFileInfo(pickedPath).fileName());
    if (!FileManagerAdditions::pathTakingName(targetPath).isNull()) {
        importOrReplace(url, folder);
    } else {
        QString copied;
        if (copyToFreePath(pickedPath, folder, &copied)) {
            removePickedCopy(pickedPath);
            openImported(copied);
        }
    }
    relistFolder();
}

bool CloudImport::checkIsText(const QString &pickedPath) {
    platform::Error error;
    if (StringAdditions::myStringWithContentsOfFile(pickedPath, nullptr, &error).isNull()) {
        presentError(
            platform::Error(error.domain(), error.code(),
                            tr("“%1” wasn’t imported. %2")
                                .arg(QFileInfo(pickedPath).fileName(), error.description())));
        return false;
    }
    return true;
}

bool CloudImport::copyToFreePath(const QString &pickedPath, const QString &targetFolder,
                                 QString *copied) {
    platform::Error error;
    const QString freePath = FileManagerAdditions::conflictPathForPath(
        QDir(targetFolder).filePath(QFileInfo(pickedPath).fileName()), false, &error);
    // A copy never replaces an entry, even one that appeared after the name was chosen.
    platform::SafeFileWrite::Options readableByAll;
    readableByAll.permissions = 0644;
    if (freePath.isNull() ||
        !platform::SafeFileWrite::createCopy(pickedPath, freePath, &error, readableByAll)) {
        presentError(error ? error
                           : platform::Error(platform::CocoaErrorDomain,
                                             platform::FileWriteFileExistsError,
                                             tr("“%1” couldn’t be imported into “%2”.")
                                                 .arg(QFileInfo(pickedPath).fileName(),
                                                      QFileInfo(targetFolder).fileName())));
        return false;
    }
    *copied = freePath;
    return true;
}

void CloudImport::importOrReplace(const QUrl &url, const QString &targetFolder) {
    shell::ApplicationViewController *root = rootController();
    const QString pickedPath = url.toLocalFile();
    const QString name = QFileInfo(pickedPath).fileName();
    if (!root) {
        removePickedCopy(pickedPath);
        return;
    }
    auto *alert = new platform::Alert(
        QStringLiteral("%1 already exist").arg(name),
        QStringLiteral("A file with the same name already exists in this folder of Kelvora. Do "
                       "you want to overwrite the existing file or want to keep both?"));
    // The document that holds the name, also where the two differ only in case or composition.
    QString targetPath = QDir(targetFolder).filePath(name);
    if (const QString taken = FileManagerAdditions::pathTakingName(targetPath); !taken.isNull())
        targetPath = taken;
    QPointer<CloudImport> self(this);
    // Replacing puts the old file in the trash, from where the user can take it back.
    alert->addAction(QStringLiteral("Replace"), platform::Alert::ActionStyle::Destructive,
                     [self, pickedPath, targetPath]() {
                         if (self)
                             self->replace(pickedPath, targetPath);
                         else
                             removePickedCopy(pickedPath);
                     });
    alert->addAction(QStringLiteral("Keep Both"), platform::Alert::ActionStyle::Default,
                     [self, pickedPath, targetFolder]() {
                         if (self)
                             self->keepBoth(pickedPath, targetFolder);
                         else
                             removePickedCopy(pickedPath);
                     });
    alert->addAction(QStringLiteral("Cancel"), platform::Alert::ActionStyle::Cancel,
                     [pickedPath]() { removePickedCopy(pickedPath); });
    root->presentViewController(alert, true);
}

void CloudImport::replace(const QString &pickedPath, const QString &targetPath) {
    QFile picked(pickedPath);
    const QString name = QFileInfo(targetPath).fileName();
    bool written = false;
    QString reason;
    if (QFileInfo(targetPath).isDir()) {
        reason = tr("A folder has that name.");
    } else if (!picked.open(QIODevice::ReadOnly)) {
        reason = picked.errorString();
    } else {
        platform::Error error;
        written = platform::Trash::replaceKeepingOld(targetPath, picked.readAll(), nullptr, &error);
        if (!written)
            reason = error.description();
    }
    picked.close();
    removePickedCopy(pickedPath);
    if (!written)
        presentError(platform::Error(platform::CocoaErrorDomain, platform::FileWriteUnknownError,
                                     tr("“%1” couldn’t be replaced. %2").arg(name, reason)));
    openImported(targetPath);
}

void CloudImport::keepBoth(const QString &pickedPath, const QString &targetFolder) {
    QString copied;
    if (copyToFreePath(pickedPath, targetFolder, &copied)) {
        removePickedCopy(pickedPath);
        openImported(copied);
    } else {
        removePickedCopy(pickedPath);
    }
    relistFolder();
}

void CloudImport::openImported(const QString &path) {
    if (shell::ApplicationViewController *root = rootController())
        root->openItem(path, true, false, true);
}

void CloudImport::relistFolder() {
    if (m_folderList)
        m_folderList->viewWillAppear(false);
    if (shell::ApplicationViewController *root = rootController()) {
        if (root->isViewLoaded()) {
            root->view()->update();
            root->view()->updateGeometry();
        }
    }
}

void CloudImport::presentError(const platform::Error &error) {
    if (shell::ApplicationViewController *root = rootController())
        root->presentError(error);
}

void CloudImport::removePickedCopy(const QString &pickedPath) {
    const QString inbox = QDir::cleanPath(FileManagerAdditions::readOnlyInboxDirectory());
    // Only copies the picker made are removed; never a file the user picked in place.
    if (pickedPath.isEmpty() || !StringAdditions::isPathInsideFolder(pickedPath, inbox))
        return;
    QFile::remove(pickedPath);
    QDir folder(inbox);
    if (folder.exists() &&
        folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        folder.rmdir(inbox);
}
