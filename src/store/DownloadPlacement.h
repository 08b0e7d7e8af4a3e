#pragma once

#include "platform/Error.h"
#include "platform/TemporaryFiles.h"
#include "store/SyncFiles.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// How a finished download takes its file's place without taking a word the user wrote. What
// the download holds (the server's text, or the local text merged into it) was decided on the
// local file as it was read; the user, or another program, may write into the file until the very
// moment the download takes its place. So the decision is checked after that moment, on the file
// the download replaced:
// - where the file system can, the two entries are exchanged in one step: the download stands in
//   the file's place, the file under the download's temporary name. The file is then compared
//   with what was read; the same, it goes, otherwise the exchange is undone (the file back in its
//   place, the download not put in) and the next pass merges again;
// - where it cannot (some network and FUSE file systems), the file is moved aside first, then
//   compared; the same, the download goes into the empty place without replacing anything that
//   appeared there meanwhile, otherwise the file goes back. Nothing is ever replaced unchecked.
// What cannot go back to its place (something else stands there by then) is kept beside it in a
// conflict copy; an empty file moved aside (a new file's placeholder) goes: it holds no words.
// The placement is noted in the record of temporary files before any entry changes, so that the
// sweep after a crash keeps a file found under the temporary name (see TemporaryFiles.h and
// keepWordsOf()).
//
// A write made after the check through a descriptor opened before it still reaches the replaced
// file, and is gone with it: no placement can see such a write.
class DownloadPlacement {
public:
    // The local file as the decision to replace it saw it, read once (its stamp first).
    struct CheckedFile {
        SyncFiles::FileStamp stamp;
        int mode = 0; // its permissions, which the download takes
        // Its bytes, when it is not larger than what is merged (SyncFiles::MaximumMergeSize);
        // a larger file is compared by its stamp.
        std::optional<QByteArray> bytes;
    };
    // Reads the file at path for a decision; nothing with *error when it cannot be read (a
    // symbolic link is refused).
    static std::optional<CheckedFile> check(const QString &path, platform::Error *error);

    enum class Outcome {
        Placed,    // the download stands at path
        NotPlaced, // the file at path changed since the check, and stays; the download does not
        Failed,    // *error says why; the file at path is as it was
    };

    DownloadPlacement(const QString &download, const QString &path);
    ~DownloadPlacement();
    DownloadPlacement(const DownloadPlacement &) = delete;
    DownloadPlacement &operator=(const DownloadPlacement &) = delete;

    // Opens the finished download (a regular file; a link is refused).
    bool open(platform::Error *error);
    quint64 downloadInode() const;
    // Makes sure the download's bytes are on the disk.
    bool flush(platform::Error *error);

    // Puts the download in the place of the file checked describes; it takes that file's mode.
    Outcome replace(const CheckedFile &checked, platform::Error *error);
    // Puts the download where nothing stood at the check; a file that appeared there meanwhile is
    // never replaced (NotPlaced).
    Outcome create(platform::Error *error);

    // Removes the download's temporary file unless it took its place, or another file (one that
    // may hold the user's words) stands under its name by then.
    void discardDownload();

    // Where a file that changed after the check was kept, when it could not go back to its place;
    // empty otherwise.
    const QString &conflictCopy() const { return m_conflictCopy; }
    // The placed file's stamp, read from the download's own descriptor once it stood in place:
    // what "synced" describes. Nothing when it was written into just after; a file that took its
    // place just after has another stamp, and is seen as a change.
    const std::optional<SyncFiles::FileStamp> &placedStamp() const { return m_placedStamp; }

    // Keeps the words a killed run may have left under a temporary name (the start-up sweep's
    // KeepWords): an entry whose original is gone goes back there (an item moved through a
    // temporary name too, wherever it is); of a file beside an original inside localRoot, an
    // empty one, or one that holds the bytes the placement was decided on or the bytes its
    // original now holds, goes, and any other becomes a conflict copy beside its original.
    // *keptAs: where the words are now, when they stayed.
    static bool keepWordsOf(const platform::TemporaryFiles::KeptFile &file,
                            const QString &localRoot, QString *keptAs);

    // The steps of a placement, at which a test may act.
    enum class Step {
        Checking,   // the local file is about to be read for the decision
        Placing,    // decided (the download whole and flushed); no entry has changed yet
        MovedAside, // (no exchange) the file moved aside, the download not yet in its place
        Placed,     // the download in place; the file it replaced not yet checked or removed
        Undone,     // the file changed after the check and is back in its place
    };
    struct TestHooks {
        bool exchangeRefused = false; // as on a file system that cannot exchange entries
        std::function<void(Step step, const QString &path)> atStep;
    };
    // Process-wide; for tests only.
    static void setTestHooks(TestHooks hooks);

private:
    Outcome replaceByExchange(const CheckedFile &checked, platform::Error *error);
    Outcome replaceByMovingAside(const CheckedFile &checked, platform::Error *error);
    bool notePlacement(const QString &kept, const CheckedFile &checked, platform::Error *error);
    // Whether the download's file is still the one that was opened, unwritten, at path.
    bool downloadStandsUnchangedAt(const QString &path) const;
    // Removes the file at path when it is the download, unchanged; keeps it otherwise.
    void removeDownloadOrKeep(const QString &path);
    // Renames the file at path to a conflict copy of m_path; false when it stays where it is.
    bool keepAsConflictCopy(const QString &path);
    void takePlacedStamp();
    Outcome notPlaced(platform::Error *error);

    QString m_download;
    QString m_path;
    int m_fd = -1;
    quint64 m_inode = 0;
    SyncFiles::FileTime m_modified; // the download's, before it took its place
    qint64 m_size = 0;
    QString m_conflictCopy;
    std::optional<SyncFiles::FileStamp> m_placedStamp;
};
