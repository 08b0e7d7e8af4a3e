#pragma once

#include <QString>

namespace platform {

// The permissions of the files Kelvora makes. A document the user makes gets what the user's
// umask leaves; a document made as a copy of another (a conflict or recovery copy) is never more
// open than that one; and the copies Kelvora makes on the way (write temporaries, partial
// downloads, upload snapshots, the scratch file of a long text) are the user's alone from their
// first byte, so that a document kept from others is not read by them while it travels.
namespace FileModes {

// Read and write for the owner alone.
inline constexpr int Private = 0600;

// What the user's umask leaves of 0666: the mode of a new document. Private when the umask
// cannot be read.
int newFileMode();

// The permission bits of the entry at path (a link is not followed); -1 when nothing stands there
// or it cannot be looked at.
int modeOf(const QString &path);

// The mode of a new document that copies one whose mode is original (negative: unknown): what the
// umask leaves, less what the original denies the owner's group and others.
int copyMode(int original);

// The mode a copy on the way is made with when the file it becomes or copies has mode document
// (negative: unknown): read and write for the owner alone, less what the document denies its
// owner.
int privateMode(int document);

} // namespace FileModes

} // namespace platform
