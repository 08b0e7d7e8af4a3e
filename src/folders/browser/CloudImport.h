#pragma once

#include "platform/ui/documents/DocumentPickerViewController.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace shell {
class ApplicationViewController;
class ItemViewController;
} // namespace shell

// Brings a copy of a plain-text document chosen anywhere on the machine into the open folder,
// where it opens in the editor with its title ready for renaming. A name that is taken there
// (also by a document whose name differs only in letter case or composition) asks first: replace
// that document, keep both (the copy under a free name) or give up. Files that are not text, or
// too large, are refused with a message. Works on the file system directly; the folder list lists
// its folder again afterwards.
class CloudImport : public QObject, public platform::DocumentPickerDelegate {
    Q_OBJECT

public:
    // The import started from folderList (which owns it).
    explicit CloudImport(shell::ItemViewController *folderList);
    ~CloudImport() override;

    // The document types the picker offers.
    static QStringList documentTypes();

    // Shows the picker over the window's root controller.
    void import();

    // platform::DocumentPickerDelegate
    void documentPickerDidPickDocumentAtURL(platform::DocumentPickerViewController *picker,
                                            const QUrl &url) override;
    void documentPickerWasCancelled(platform::DocumentPickerViewController *picker) override;

    // The name-clash question for the picked copy at url, answered in targetFolder.
    void importOrReplace(const QUrl &url, const QString &targetFolder);

private:
    shell::ApplicationViewController *rootController() const;
    QString targetFolder() const;
    bool checkIsText(const QString &pickedPath);
    bool copyToFreePath(const QString &pickedPath, const QString &targetFolder, QString *copied);
    void replace(const QString &pickedPath, const QString &targetPath);
    void keepBoth(const QString &pickedPath, const QString &targetFolder);
    void openImported(const QString &path);
    void relistFolder();
    void presentError(const platform::Error &error);
    static void removePickedCopy(const QString &pickedPath);

    QPointer<shell::ItemViewController> m_folderList;
    QPointer<platform::DocumentPickerViewController> m_picker;
};
