#pragma once

#include "store/PathOperation.h"

#include <QList>

// Removes locally what was deleted on the server, as far as it has not changed since its last
// sync; what stays is uploaded again by the folder's cleanup pass.
//
// A file whose name is gone there may have been moved into another folder there. Asked to look
// for it (by the content and server date of the version last synced), the operation lists the
// server's tree first: when one file of that version stands elsewhere, and its place here is free
// or holds an unchanged copy of it, the local file moves there with its record instead, so that an
// open document follows it and a change made here goes up under its new path.
class DeleteLocalPathOperation : public PathOperation {
    Q_OBJECT

public:
    DeleteLocalPathOperation(const QString &localPath,
                             const std::optional<dropbox::Metadata> &entry = std::nullopt);

    void lookForMoveOfContent(const QString &contentHash) { m_movedContentHash = contentHash; }

protected:
    void main() override;

private:
    void listServerTree(const QString &cursor);
    // The file of the content looked for that the server holds elsewhere, when there is one.
    std::optional<dropbox::Metadata> movedEntry();
    // Moves the local file where entry stands (over an unchanged copy of it); false, with
    // nothing moved, when that place cannot take it.
    bool followFileMovedThere(const dropbox::Metadata &entry);

    QString m_movedContentHash;
    QList<dropbox::Metadata> m_tree;
};
