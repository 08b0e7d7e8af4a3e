#pragma once

#include "components/dropbox/Metadata.h"
#include "store/PathState.h"
#include "store/SyncFiles.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What one folder pass knows and what it decides, as values. FolderSyncDecision::decide() takes
// the folder's shadow records, its local entries and the server's listing and returns one named
// action per name, with the record updates that go with it; FolderSyncPathOperation only carries
// the actions out. Nothing here reads the disk or the network.
//
// Names are matched by key (lower case, then NFC). Two local entries, or two server entries,
// with one key ("Notes.txt" and "notes.txt" here; "Café.txt" composed and decomposed on either
// side) cannot both be synced under that key: one keeps it and the other is moved aside under a
// conflict name, so that every file ends up as one file on each side.
//
// An item renamed in letter case alone keeps its key: the side that still holds the name last
// synced takes the other side's name (renamed differently on both sides, the server's name wins).
// Without a recorded name nobody can tell who renamed it, and each side keeps its own.
//
// An item renamed there under another key shows as a name gone and a new name. When the new name
// is plainly the item gone (a folder by its server id, a file by the content hash it was last
// synced with, one of each in the folder), the local item is renamed to it with its record
// (MoveHere): a document being edited follows its new name rather than being deleted here while
// its twin comes down, and a change made here goes up under the new name.
//
// A symbolic link is never synced, whatever it points to: it is not uploaded, entered, deleted or
// replaced. It only holds its name: a server file under that name that is new or changed since
// it was last kept comes down beside the link (the download puts it in a conflict copy); a server
// folder cannot come down at all, and the link's row says why.
namespace FolderSyncDecision {

// The shadow record of a name, when it stands for something synced.
struct Record {
    bool isFolder = false; // the directory flag, or a server id
    QString lastSyncName;
    QDateTime lastSyncDate;
    QString lastSyncHash;
    QString lastSyncID;
    PathState state = PathStateUnknown;
    QDateTime clientMTime;
    // The version of the local file whose upload the server refused for good, if any.
    std::optional<SyncFiles::FileTime> refusedUpload;
    // The local file's stamp when it held the last-synced version (see ShadowMetadata).
    std::optional<SyncFiles::FileStamp> localStamp;
};

// One entry of the local folder, as the scan found it.
struct LocalEntry {
    enum class Kind { File, Folder, SymbolicLink };

    QString name; // as on disk (not recomposed)
    QString path; // the folder's path, "/", name
    Kind kind = Kind::File;
    // The modification time (links not followed); nothing when it could not be read.
    std::optional<SyncFiles::FileTime> modified;
    qint64 size = 0;
    std::optional<SyncFiles::FileStamp> stamp;
    // Dropbox's content hash of the file, for the files pathsToHash() names; null otherwise.
    QString contentHash;

    bool isFolder() const { return kind == Kind::Folder; }
};

struct Input {
    QString folderPath;       // the local folder, as on disk
    QString folderServerPath; // the server folder as its entry gave it ("" for the account root)
    QString folderLower;      // its path_lower ("" for the account root)
    QString localRoot;
    QSet<QString> types; // the synced extensions
    QHash<QString, Record> records;
    QList<LocalEntry> localEntries;         // every entry of the folder
    QList<dropbox::Metadata> serverEntries; // every entry of the listing
};

enum class Action {
    Keep,           // nothing moves; the record updates apply
    RecordFolder,   // a folder on both sides without a record: it is recorded as synced
    RecordFile,     // the same bytes on both sides (by content hash), though no record says so:
                    // the server's entry is recorded as synced, nothing moves
    Forget,         // gone on both sides (or no longer of a synced type): the record goes
    Download,       // the server's file comes down over (merged with) the local file
    CreateHere,     // a new server item: a local folder, or a placeholder that a download fills
    Upload,         // the local file goes up (replacing expectedRev), or the folder is created
    DeleteHere,     // deleted on the server: the local item goes as far as it is unchanged
    DeleteThere,    // deleted here: the server item goes, as far as this device knew it
    MoveAsideHere,  // the local item is in the way: it gets a conflict name; then the server's
                    // item (when there is one) comes down
    ReplaceHere,    // the server item changed its kind: unchanged local items go, what stays
                    // is moved aside, and the server's item comes down
    MoveAsideThere, // a server look-alike of a name that is taken: it gets a conflict name there
    RefuseLink,     // a symbolic link holds the name of a server folder: nothing moves, the row
                    // shows why
    RefuseName,     // a server name that cannot be a local name (SyncFiles::isAcceptableName):
                    // nothing of that name moves on either side, and the folder says why
    RenameHere,     // renamed there in letter case only: the local item takes newName; its
                    // contents wait for the next pass
    RenameThere,    // renamed here in letter case only: the server item takes newName; its
                    // contents wait for the next pass
    MoveHere,       // renamed there under another key: the local item takes newName, its record
                    // going with it; its contents wait for the next pass
};

struct Item {
    QString key;
    Action action = Action::Keep;
    QString localPath;  // the local item acted on, or where a new server item goes
    QString serverPath; // how the server is addressed for this name
    std::optional<dropbox::Metadata> serverEntry;
    QString expectedRev; // Upload: the server revision the upload replaces; empty: none
    QString newName;     // RenameHere, RenameThere, MoveHere: the name the other side has taken

    // Record updates, applied before the action.
    bool forgetRecord = false;
    std::optional<QDateTime> clientMTime; // the server's client_modified, when it changed
    // The name both sides give the item, when the record kept another: a folder's server name,
    // or a name both sides changed alike.
    std::optional<QString> syncedName;
    QString folderID; // a folder id the record did not have yet
    // The local file's stamp, when it was found (by its content hash) to hold the version
    // recorded: it is recorded, so that the file is not read again while it keeps that stamp.
    std::optional<SyncFiles::FileStamp> localStamp;
};

// Whether the local file still holds the version its record last synced: it has the stamp the
// record keeps, or else its content hash is the record's. Anything else (another stamp and no
// hash, a record without a hash) is a local change: a file's time alone never decides, since
// tools set times back and a same-size edit within one second keeps the time.
bool holdsSyncedVersion(const LocalEntry &entry, const Record &record);

// The local files whose content hash the decisions need, by path: files whose stamp is not the
// one recorded (a candidate for a change; the hash tells), and files without a record that meet
// a server file of the same name and size (equal content is recorded rather than transferred).
// Files whose stamp is the recorded one are never read.
QStringList pathsToHash(const Input &input);

// The decisions of one pass, one item per name that needs anything, in path order.
QList<Item> decide(const Input &input);

} // namespace FolderSyncDecision
