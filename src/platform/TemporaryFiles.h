#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Kelvora's temporary files: write temporaries beside the file they replace, partial downloads,
// upload snapshots in the sandbox's tmp folder. Each name carries the mark of the process that
// made it (its id and start time), so that a later run removes the ones whose process is gone,
// however it ended, and never one that a running process is still writing.
//
// Temporary files that are not in one of the sandbox's own folders (an export, an outside
// document) leave their folder in a short list, so that the sweep at start-up finds them too.
namespace TemporaryFiles {

// A fresh name: prefix, this process's mark, a random part. Short, so that it fits any folder.
QString newName(const QString &prefix);

// The prefix of write temporaries (and partial downloads) beside the file they become.
inline const QString WritePrefix = QStringLiteral(".kelvora-write-");
// The prefix of snapshots and other files of the sandbox's tmp folder.
inline const QString ScratchPrefix = QStringLiteral("kelvora-");

// Whether name is one newName() gives with a known prefix, or one earlier versions gave.
bool isTemporaryName(const QString &name);

// Whether the temporary file name was left by a process that has ended (an earlier version's
// write temporaries carry no mark: their process is gone once this one runs). An earlier
// version's upload snapshot (an upper-case UUID) is not: that name is only Kelvora's in the tmp
// folder, which removeLeftoversEverywhere() sweeps for it.
bool isLeftOver(const QString &name);

// Removes the left-over temporary files in folder, and in its subfolders when recursive (links
// are not followed); returns how many went.
int removeLeftovers(const QString &folder, bool recursive);

// A new file of the user's alone (0600) named name in folder, for a file that is written and read
// back through its descriptor only. Nothing that stands at the name is opened, followed or
// emptied (exclusive create without following links: a link planted there, symbolic or hard,
// makes it fail with EEXIST), and the folder must be a folder of the user's that no one else may
// write to (else EPERM), so that no one else can swap the file under its name. The descriptor
// (read and write, closed on exec), or -1 with errno set.
int createPrivateFile(const QString &folder, const QString &name);

// Notes that a temporary file is about to be made in folder; a folder outside the sandbox goes
// on the list that removeLeftoversEverywhere() visits.
void noteFolder(const QString &folder);

// The start-up sweep: the sandbox's private folders (below them all), earlier versions' upload
// snapshots in tmp, and the folders on the list, which is emptied. Documents is not visited: the
// sync resolves its interrupted downloads first and sweeps it itself, and calls this then. Returns
// how many files went.
int removeLeftoversEverywhere();

} // namespace TemporaryFiles

} // namespace platform
