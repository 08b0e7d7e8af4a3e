#pragma once

#include "store/PathOperation.h"

#include <QList>

// Deletes on the server an item that was deleted locally, and forgets its record. Nothing this
// device has not seen goes with it: a file is deleted only at the revision the reconciliation
// listed, and a folder only as far as its contents match their records. What another device
// added or changed stays on the server, and the next pass of the parent folder brings it back.
class DeletePathOperation : public PathOperation {
    Q_OBJECT

public:
    DeletePathOperation(const QString &localPath, const std::optional<dropbox::Metadata> &entry);

protected:
    void main() override;

private:
    struct Deletion {
        QString serverPath;
        QString parentRev; // empty for a folder
    };

    void deleteFile(const QString &serverPath, const QString &rev);
    void listFolder(const QString &serverPath, const QString &cursor);
    void folderListed();
    // Whether the entry below the folder is what this device last synced.
    bool isKnown(const dropbox::Metadata &entry, const QString &folderLower) const;
    void deleteWhatIsKnown(const QList<Deletion> &deletions);
    void deletedMethod();
    // The server item, or part of it, stays: forget the record and let the parent's next pass
    // bring it back down.
    void keepServerItem();

    QList<dropbox::Metadata> m_listing;
    int m_deletionsPending = 0;
    bool m_deletionFailed = false;
    platform::Error m_deletionRequestError;
};
