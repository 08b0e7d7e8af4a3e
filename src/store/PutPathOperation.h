#pragma once

#include "store/PathOperation.h"
#include "store/SyncFiles.h"

// Sends one local item to the server: a folder is created there; a file is uploaded from a
// snapshot copy, replacing only the server version the pass saw (or, for a new file, nothing),
// and its record is written from the upload's own reply.
class PutPathOperation : public PathOperation {
    Q_OBJECT

public:
    // expectedRev: the revision of the server file the local one replaces; empty for a file the
    // server does not have.
    explicit PutPathOperation(const QString &localPath, const QString &expectedRev = {});
    ~PutPathOperation() override;

protected:
    void main() override;

private:
    void createFolder(const QString &serverPath);
    void uploadFile(const QString &serverPath);
    // Copies the local file to a temporary file, which is what goes up, and keeps its time and,
    // for a text small enough to be merged, its text.
    bool takeSnapshot(platform::Error *error);
    void uploaded(const dropbox::Metadata &entry);
    // The server refused the upload: the record keeps the reason and, unless the refusal may
    // pass, which version of the file it was.
    void refused(const dropbox::RouteError &error);
    void removeTempUploadPath();

    QString m_expectedRev;
    QString m_tempUploadPath;
    QString m_snapshotText;
    bool m_snapshotIsText = false;
    // The file's stamp as the snapshot was taken: the same stamp after the upload means the file
    // still holds what went up.
    SyncFiles::FileStamp m_snapshotStamp;
};
