#pragma once

#include "store/PathOperation.h"

#include <QByteArray>

// Brings one server file down: downloads it, merges the local changes made since the last sync
// into it (three-way, with the last-synced text as the base), keeps the local text in a conflict
// copy when a change cannot be placed or when there is no base to merge with, and replaces the
// local file in one step. The server's text becomes the new base; a merged result differs from
// it and is uploaded by the folder's cleanup pass. A symbolic link in the file's place is left as
// it is, unread: the server's text goes into a conflict copy beside it.
class GetPathOperation : public PathOperation {
    Q_OBJECT

public:
    GetPathOperation(const QString &localPath, const dropbox::Metadata &serverEntry);
    ~GetPathOperation() override;

    // The text the local file gets: the merge of local into server over base. When they cannot
    // be merged safely (or there is no base: a null string), conflict is set, the text is the
    // server's and the local text goes to a conflict copy.
    struct MergeOutcome {
        QString text;
        bool conflict = false;
    };
    static MergeOutcome mergedText(const QString &base, const QString &local,
                                   const QString &server);

protected:
    void main() override;
    PathState errorPathState() const override;

private:
    void downloaded(const dropbox::Metadata &entry);
    bool writeConflictCopy(const QByteArray &bytes, platform::Error *error);
    void removeTempDownloadPath();

    QString m_tempDownloadPath;
    bool m_fillsPlaceholder = false;
};
