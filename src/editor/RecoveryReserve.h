#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Room kept in advance on the disk that holds Documents, so that the text of an open document can
// still be written down when that disk is full as Kelvora ends (a logout's SIGTERM, the Quit key,
// a window closed) and no other place takes it. Each open document holds a share: a file of
// Kelvora's own, preallocated to the size of its text and some more (a few megabytes at the
// least), in the reserve, a folder of the user's alone on that disk (Sandbox::recoveryReserve()).
// A text that finds no room elsewhere is written over its share's own blocks, which the file
// system gave out long before; the file is then the copy, and is moved into the recovered-texts
// folder beside it. Unlike the runtime folder, which a logout empties, the reserve outlives the
// session, and the next launch brings what it holds into Documents and says so.
//
// What a share holds can be told on the disk at any moment: an empty share is nothing but zero
// bytes (the room as the file system gave it), and the words are written over them before
// anything else happens to the file. So a share that holds words, or a part of them (the process
// was killed, the power went, the move to the recovered-texts folder was refused), is never
// removed as an empty one: it stays, under its own name, until the next launch has brought its
// words into Documents (wordsLeftInShares(), discarded then). An empty share of a run that ended
// is removed when a share is next made beside it.
//
// The reserve keeps itself: a share whose file has gone (its folder removed, the file replaced)
// gives its blocks back and is made anew, in a folder made anew, the next time room is asked for,
// and at the latest when the words come. One share stands for each open document, whichever
// sessions (windows) show it. Everything here runs on the main thread.
namespace RecoveryReserve {

// The least room a share keeps: typing goes on while the disk is full, and each save fails.
inline constexpr qint64 MinimumShareSize = qint64(2) << 20;

// The recovered-texts folder of the reserve in use (null when there is none).
QString recoveredTextsFolder();
// The recovered-texts folders of every reserve there is, the one in use first.
QStringList recoveredTextsFolders();

// What the user should hear of the reserve, each once: a folder passed over because it is not
// the user's alone (and where room is kept instead), and room that could not be kept at all
// (told again only once room was kept since). Taken by whoever tells it.
QList<platform::Error> takeNews();

// Words an ended run left in a share: read from a regular file of the user's, with the mark of a
// run that has ended, in a reserve of the user's alone.
struct LeftWords {
    QString share;
    QString name; // the document's name, as far as it is known
    QByteArray bytes;
};
QList<LeftWords> wordsLeftInShares();

class Room;

class Share {
public:
    Share() = default;
    ~Share();
    Share(const Share &) = delete;
    Share &operator=(const Share &) = delete;

    // The text of the document at document is bytes long (as a recovery copy writes it): the
    // share grows to hold it, or shrinks when it is far larger than needed. Where the disk has no
    // room to grow, the share stays as large as it was. False when the document holds no share
    // at all (takeNews() says why, once, unless Documents is missing, which is told otherwise).
    bool keepRoomFor(const QString &document, qint64 bytes);

    // The preallocated file (null while there is none) and its size.
    QString filePath() const;
    qint64 size() const;

    // Writes bytes over the share's room and puts the file in the recovered-texts folder under a
    // conflict-copy name made from name; where it cannot be moved there, the words stay in the
    // file, under its own name, for the next launch. The document then holds no share until
    // keepRoomFor() is called again. The path of the file that holds the words, or a null string
    // with *error (the share then holds nothing of them).
    QString writeCopy(const QString &name, const QByteArray &bytes, platform::Error *error);

private:
    std::shared_ptr<Room> m_room;
};

// The moments of a copy's writing at which a test may act.
enum class Step {
    WordsWritten, // the words are whole in the share, which has not moved yet
};
struct TestHooks {
    std::function<void(Step step, const QString &share)> atStep;
};
// Process-wide; for tests only.
void setTestHooks(TestHooks hooks);

} // namespace RecoveryReserve
