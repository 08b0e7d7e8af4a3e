#pragma once

#include <QString>

#include <optional>

// Which folder stands at a path, told apart from any other folder that may stand there later: the
// moment it was made (its birth time), where the file system keeps one, and its inode number. A
// folder that is renamed or moved keeps both, across restarts and remounts alike; a folder made in
// its place (an empty one, one restored from a backup or copied from elsewhere, the bare mount
// point of a disk that is not mounted) has another birth time, also where the file system gave it
// the inode number of one just deleted. Symbolic links are followed: a path that is a link names
// the folder it leads to.
struct FolderIdentity {
    quint64 inode = 0;
    // Nanoseconds since the epoch; none where the file system keeps no birth time.
    std::optional<qint64> birthTime;

    // The folder at path; none when no folder is there (nothing, a file, a link that leads
    // nowhere, a folder that cannot be reached).
    static std::optional<FolderIdentity> ofFolderAt(const QString &path);

    // Whether this is the folder recorded. The birth times tell where both were read: some file
    // systems (FAT among them) number a folder anew at each mount. Else the inode numbers tell.
    bool isFolder(const FolderIdentity &recorded) const;
};
