#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

// Room kept in advance on the disk that holds Documents, so that the text of an open document can
// still be written down when that disk is full as Kelvora ends (a logout's SIGTERM, the Quit key,
// a window closed) and no other place takes it. Each open document holds a share: a file of
// Kelvora's own, preallocated to the size of its text and some more (a few megabytes at the
// least), in a folder of Kelvora's own on that disk. A text that finds no room elsewhere is
// written over its share's own blocks, which the file system gave out long before, and the file
// then becomes the copy, in the recovered-texts folder beside it: unlike the runtime folder, which
// a logout empties, that folder outlives the session, and the next launch brings what it holds
// into Documents and says so.
//
// Shares are main-thread objects; their files are made, grown and shrunk as the texts change, and
// removed when the share goes. Files left by a run that ended without removing them (it was
// killed) are removed when the next run makes its first share in the same folder.
namespace RecoveryReserve {

// The least room a share keeps: typing goes on while the disk is full, and each save fails.
inline constexpr qint64 MinimumShareSize = qint64(2) << 20;

// The folder whose copies the next launch brings into Documents (null when there is no folder of
// Kelvora's own on Documents' disk).
QString recoveredTextsFolder();

class Share {
public:
    Share() = default;
    ~Share();
    Share(const Share &) = delete;
    Share &operator=(const Share &) = delete;

    // The text the share keeps room for is bytes long (as a recovery copy writes it): the file
    // grows to hold it, or shrinks when it is far larger than needed. Where the disk has no room
    // to grow, the share stays as large as it was.
    void keepRoomFor(qint64 bytes);

    // The preallocated file (null while there is none) and its size.
    QString filePath() const { return m_filePath; }
    qint64 size() const { return m_size; }

    // Writes bytes over the share's room and puts the file in the recovered-texts folder under a
    // conflict-copy name made from name; the share then holds nothing until keepRoomFor() is
    // called again. The copy's path, or a null string with *error.
    QString writeCopy(const QString &name, const QByteArray &bytes, platform::Error *error);

private:
    void remove();

    QString m_filePath;
    qint64 m_size = 0;
    // Told once in the log while the disk gives no more room.
    bool m_refusalLogged = false;
};

} // namespace RecoveryReserve
