#pragma once

#include "shell/support/StringAdditions.h"
#include "store/DownloadPlacement.h"
#include "store/PathOperation.h"

#include <QByteArray>

#include <optional>

// Brings one server file down: downloads it, merges the local changes made since the last sync
// into it (three-way, with the last-synced text as the base), keeps the local text in a conflict
// copy when a change cannot be placed or when there is no base to merge with, and replaces the
// local file in one step, checked after it: a file written into after it was read keeps its
// place, and the next pass merges again (DownloadPlacement). The server's text becomes the new
// base; a merged result differs from it and is uploaded by the folder's cleanup pass. A symbolic
// link in the file's place is left as it is, unread: the server's text goes into a conflict copy
// beside it.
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
    // Whether the local file may hold text the server does not have: it changed since its last
    // sync, it was never synced, or it is a placeholder the user wrote into.
    bool hasLocalChanges();
    // The bytes the file gets: the server's, or the local changes (localBytes, as read for the
    // decision) merged into them (the local text goes to a conflict copy when they cannot be
    // merged safely). A merged text is written in the encoding the server's file is in, else the
    // local file's, else UTF-8: a document another program wrote in its own encoding stays
    // readable there.
    std::optional<QByteArray> mergedBytes(const QByteArray &localBytes,
                                          const QByteArray &serverBytes, const QString &serverText,
                                          StringAdditions::TextEncoding serverEncoding,
                                          platform::Error *error);
    // Keeps the local file whole beside itself, under a conflict name.
    bool keepLocalInConflictCopy(platform::Error *error);
    // Puts the finished temporary file in the file's place (checked: the file as the decision
    // read it; nothing when none stood there), its record's values kept in the store first when a
    // file is replaced.
    DownloadPlacement::Outcome
    placeDownload(DownloadPlacement &placement, const QString &serverText,
                  const std::optional<DownloadPlacement::CheckedFile> &checked,
                  platform::Error *error);
    void removeTempDownloadPath();

    QString m_tempDownloadPath;
    bool m_fillsPlaceholder = false;
};
