#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Kelvora's temporary files: write temporaries beside the file they replace, partial downloads,
// upload snapshots and scratch files in the sandbox's tmp folder. Each name carries the mark of
// the process that made it (its id and start time), and each process keeps a record of where it
// made them: the start-up sweep removes what a process that has ended left, looking only in the
// folders of its record and only at names with its exact mark, so that a file of the user's that
// merely looks like one of them is never touched, nor one that a running process still writes.
//
// A temporary name may also come to hold a user's words: a download takes the place of a file by
// exchanging the two entries, so that the file stands under the download's temporary name until
// it is checked and removed. Such a placement is noted in the record first; the sweep never
// removes what may be that file, but hands it to the caller to keep.
namespace TemporaryFiles {

// A fresh name: prefix, this process's mark, a random part. Short, so that it fits any folder.
QString newName(const QString &prefix);
// A fresh path in folder (folder + "/" + newName(prefix)); the folder is noted in the record
// first.
QString newPath(const QString &folder, const QString &prefix);

// The prefix of write temporaries (and partial downloads) beside the file they become.
inline const QString WritePrefix = QStringLiteral(".kelvora-write-");
// The prefix of snapshots and other files of the sandbox's tmp folder.
inline const QString ScratchPrefix = QStringLiteral("kelvora-");

// A new file of the user's alone (0600) named name in folder, for a file that is written and read
// back through its descriptor only. Nothing that stands at the name is opened, followed or
// emptied (exclusive create without following links: a link planted there, symbolic or hard,
// makes it fail with EEXIST), and the folder must be a folder of the user's that no one else may
// write to (else EPERM), so that no one else can swap the file under its name. The folder is
// noted in the record first. The descriptor (read and write, closed on exec), or -1 with errno
// set.
int createPrivateFile(const QString &folder, const QString &name);

// A scratch file: a private file (as createPrivateFile) under a fresh name in the sandbox's tmp
// folder, a few fresh names tried should one be taken meanwhile.
struct ScratchFile {
    int fd = -1; // -1 with errno set when none could be made
    QString path;
};
ScratchFile createScratchFile();

// The mark in name when newName(prefix) gave it, in this run or an earlier one; empty otherwise.
QString markOf(const QString &name, const QString &prefix);
// Whether the process whose mark this is has ended (this process's own mark: false).
bool hasEnded(const QString &mark);

// Whether name is one newName() gives with a known prefix, or one earlier versions gave (such
// names are kept out of the sync, whoever made them).
bool isTemporaryName(const QString &name);

// Notes in this process's record that temporary files are made in folder. False when the record
// could not be written (nothing then tells a later sweep to look there).
bool noteFolder(const QString &folder);

// A finished download about to take the place of the file at original.
struct Placement {
    QString download;          // its temporary file, beside original
    quint64 downloadInode = 0; // which file that is: the name may come to hold another
    QString kept;              // where original is moved aside first (file systems that
                               // cannot exchange entries); empty otherwise
    QString original;          // the file it replaces
    QByteArray checkedHash;    // SHA-256 of the bytes the placement was decided on; empty
                               // when they were not read
};
// Notes the placement in this process's record before any entry changes. False when the record
// could not be written: the placement must not go ahead then, since a sweep after a crash would
// not know that a temporary name may hold the user's file.
bool notePlacement(const Placement &placement);
// Notes that the item at original is about to be moved through temporary (a rename in letter case
// alone, done in two steps): should the process end between them, the sweep hands the item over
// to be put back. False when the record could not be written.
bool noteMoveThrough(const QString &temporary, const QString &original);

// Drops from this process's record the placements that left nothing under a temporary name, once
// enough have gathered; for a moment when no placement is under way (a sync that went idle), so
// that a long run's record does not grow with every download.
void forgetFinishedPlacements();

// A file left under a temporary name of an ended process that may hold the words of original:
// the file that stood there, exchanged with a download or moved aside, and not yet checked, or
// an item moved through a temporary name (then maybe a folder).
struct KeptFile {
    QString path;
    QString original;
    QByteArray checkedHash; // as noted; empty when unknown
};
// Keeps what file holds (back in its place, in a copy the user sees, or removed when it is
// provably held elsewhere); true when file no longer needs to stay where it is.
using KeepWords = std::function<bool(const KeptFile &file)>;

// The start-up sweep of the records of processes that have ended: the temporary files each left
// in the folders it noted (only names with its exact mark, links never followed) are removed, and
// what may hold a user's words is handed to keepWords (left where it is without one, or when it
// answers false; its record then stays for the next sweep). Earlier versions' upload snapshots
// (upper-case UUIDs) go from the tmp folder, where that name is only Kelvora's. Returns how many
// files were removed.
int removeLeftoversEverywhere(const KeepWords &keepWords = {});

} // namespace TemporaryFiles

} // namespace platform
