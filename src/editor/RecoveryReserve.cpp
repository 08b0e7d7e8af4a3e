#include "editor/RecoveryReserve.h"

#include "platform/DescriptorIo.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace RecoveryReserve {

namespace {

const QString RecoveredTextsFolderName = QStringLiteral("Recovered Texts");
// A share's name: this prefix, then the mark of the process that made it (TemporaryFiles).
const QString SharePrefix = QStringLiteral("share-");
// The name of the document a share keeps room for, where the file system keeps such a note.
constexpr const char *DocumentNameAttribute = "user.kelvora.document";
// In the user info of news of a room that could not be kept: the document's path.
const QString DocumentKey = QStringLiteral("document");

// Beyond the text itself: what is typed while saves fail, and room to spare for a text whose
// file's encoding is narrower than UTF-8.
qint64 roomFor(qint64 bytes) {
    return std::max(MinimumShareSize, bytes + bytes / 4 + (qint64(256) << 10));
}

QString describeErrno(const QString &what, int code) {
    return what + QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(code));
}

void syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// ---- What the user hears of ----

struct News {
    QList<platform::Error> untold;
    QSet<QString> refusalsTold;
    bool noRoomTold = false;
};

News &news() {
    static News state;
    return state;
}

// A reserve was looked for: what stood in its way is told once for each folder.
const platform::Sandbox::ReservePlace &tellOf(const platform::Sandbox::ReservePlace &place) {
    for (const platform::Error &refused : place.refused) {
        const QString folder = refused.userInfo().value(QStringLiteral("path")).toString();
        if (news().refusalsTold.contains(folder))
            continue;
        news().refusalsTold.insert(folder);
        KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Room for unsaved text is not kept in %1: %2")
                                           .arg(folder, refused.description()));
        const QString instead =
            place.path.isEmpty()
                ? QCoreApplication::translate("RecoveryReserve",
                                              "%1 keeps nothing in it, and found no other folder "
                                              "of yours on that disk for room for unsaved text.")
                      .arg(QCoreApplication::applicationName())
                : QCoreApplication::translate("RecoveryReserve",
                                              "%1 keeps nothing in it: room for unsaved text is "
                                              "kept in “%2” instead.")
                      .arg(QCoreApplication::applicationName(),
                           QDir::toNativeSeparators(place.path));
        news().untold.append(platform::Error(refused.domain(), refused.code(),
                                             refused.description() + QLatin1Char(' ') + instead,
                                             refused.userInfo()));
    }
    return place;
}

platform::Sandbox::ReservePlace reserve() {
    return tellOf(platform::Sandbox::recoveryReserve());
}

// ---- Shares on the disk ----

// The words a share holds: what precedes the zero bytes its room was given as. None when it is
// not a regular file of the user's.
std::optional<QByteArray> wordsIn(const QString &share) {
    std::optional<QByteArray> contents = platform::PrivateFolder::readOwnFile(share);
    if (!contents)
        return std::nullopt;
    const auto end = std::find_if(contents->crbegin(), contents->crend(),
                                  [](char byte) { return byte != '\0'; });
    contents->truncate(contents->crend() - end);
    return contents;
}

// Whether name is a share's of a run that has ended.
bool isShareOfEndedRun(const QString &name) {
    if (const QString mark = platform::TemporaryFiles::markOf(name, SharePrefix); !mark.isEmpty())
        return platform::TemporaryFiles::hasEnded(mark);
    // An earlier version's: "share-<process>-<count>", without the process's start time.
    static const QRegularExpression earlier(QStringLiteral("^share-([0-9]+)-[0-9]+$"));
    const QRegularExpressionMatch match = earlier.match(name);
    const qint64 process = match.captured(1).toLongLong();
    return match.hasMatch() && process > 0 && ::kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

// The shares in folder that runs which have ended left.
QStringList sharesOfEndedRuns(const QString &folder) {
    QStringList shares;
    const QStringList names =
        QDir(folder).entryList({SharePrefix + QLatin1Char('*')},
                               QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (isShareOfEndedRun(name))
            shares.append(folder + QLatin1Char('/') + name);
    }
    return shares;
}

// Removes the empty shares of runs that ended without removing their own (they were killed);
// those that hold words stay for the launch that brings them in. Once per folder and process.
void removeEmptySharesOfEndedRuns(const QString &folder) {
    static QSet<QString> swept;
    if (swept.contains(folder))
        return;
    swept.insert(folder);
    for (const QString &share : sharesOfEndedRuns(folder)) {
        if (const std::optional<QByteArray> words = wordsIn(share); words && words->isEmpty())
            ::unlink(QFile::encodeName(share).constData());
    }
}

// The name of the document whose room share was, as noted on it; null when none was.
QString documentNameOf(const QString &share) {
    char name[1024];
    const ssize_t length =
        ::lgetxattr(QFile::encodeName(share).constData(), DocumentNameAttribute, name, sizeof name);
    if (length <= 0)
        return QString();
    const QString decoded = QString::fromUtf8(name, length);
    const bool plainName = !decoded.contains(QLatin1Char('/')) && decoded != QLatin1String(".") &&
                           decoded != QLatin1String("..");
    return plainName ? decoded : QString();
}

TestHooks &testHooks() {
    static TestHooks hooks;
    return hooks;
}

} // namespace

// ---- A document's room ----

// The file that keeps room for one document's text, shared by the sessions that show it. It
// holds the file open, so that a file that has gone (or been replaced) is noticed and its blocks
// given back, and so that the words are written into the file made for them, whatever stands at
// its name by then.
class Room {
public:
    explicit Room(QString document)
        : m_document(std::move(document)) {}
    ~Room() {
        free();
        // Untold, news of this room is moot now; the next room that cannot be kept is told.
        if (news().untold.removeIf([this](const platform::Error &error) {
                return error.userInfo().value(DocumentKey).toString() == m_document;
            }) > 0)
            news().noRoomTold = false;
    }
    Room(const Room &) = delete;
    Room &operator=(const Room &) = delete;

    const QString &document() const { return m_document; }
    bool isHeld() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    qint64 size() const { return m_size; }

    // Keeps wanted bytes; false with *why when no file holds any.
    bool keep(qint64 wanted, platform::Error *why) {
        if (isHeld() && !standsInPlace())
            drop();
        if (isHeld() && m_size >= wanted && m_size <= 2 * wanted)
            return true;
        if (!isHeld() && !make(why))
            return false;
        resize(wanted);
        if (m_size > 0)
            return true;
        free();
        platform::Error::assign(why, noRoom(ENOSPC));
        return false;
    }

    // Writes bytes over the room, which holds them from then on: the file is the document's
    // copy, and this room holds no file. Its path, or a null string with *code.
    QString takeWords(const QByteArray &bytes, int *code) {
        if (isHeld() && !standsInPlace()) {
            // Its blocks go back to the disk first: a new file finds them.
            drop();
            make(nullptr);
        }
        if (!isHeld()) {
            *code = ENOSPC;
            return QString();
        }
        // Over blocks the file holds already: nothing has to be found on the disk.
        if (!platform::writeAllAt(m_fd, bytes.constData(), bytes.size(), 0) ||
            ::ftruncate(m_fd, off_t(bytes.size())) != 0 || ::fsync(m_fd) != 0) {
            *code = errno;
            // Nothing of the words stays, so that the file is an empty share again.
            if (::ftruncate(m_fd, 0) == 0 && m_size > 0)
                ::posix_fallocate(m_fd, 0, m_size);
            return QString();
        }
        const QString words = m_path;
        drop();
        syncFolder(QFileInfo(words).absolutePath());
        return words;
    }

private:
    bool standsInPlace() const {
        struct stat held {};
        struct stat named {};
        return ::fstat(m_fd, &held) == 0 && held.st_nlink > 0 &&
               ::lstat(QFile::encodeName(m_path).constData(), &named) == 0 &&
               named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    }

    platform::Error noRoom(int code) const {
        return platform::Error(
            platform::PosixErrorDomain, code,
            describeErrno(QCoreApplication::translate(
                              "RecoveryReserve",
                              "No room could be kept on the disk that holds Documents for a copy "
                              "of “%1”, should its text find no other place to be saved in when "
                              "the disk is full:")
                              .arg(QFileInfo(m_document).fileName()),
                          code),
            {{DocumentKey, m_document}});
    }

    bool make(platform::Error *why) {
        const platform::Sandbox::ReservePlace place = reserve();
        if (place.path.isEmpty()) {
            platform::Error::assign(why, noRoom(ENOENT));
            return false;
        }
        // The folder the copies go to is made now: at the time of need nothing may have to grow.
        platform::PrivateFolder::ensure(place.path + QLatin1Char('/') + RecoveredTextsFolderName);
        removeEmptySharesOfEndedRuns(place.path);
        const QString name = platform::TemporaryFiles::newName(SharePrefix);
        const int fd = platform::TemporaryFiles::createPrivateFile(place.path, name);
        if (fd < 0) {
            const int code = errno;
            KELVORA_LOG(Logger::LevelWarn,
                        describeErrno(QStringLiteral("No room kept for unsaved text:"), code));
            platform::Error::assign(why, noRoom(code));
            return false;
        }
        const QByteArray documentName = QFileInfo(m_document).fileName().toUtf8();
        // Best kept: without it, the words are brought in under a name of their own.
        ::fsetxattr(fd, DocumentNameAttribute, documentName.constData(),
                    size_t(documentName.size()), 0);
        m_fd = fd;
        m_path = place.path + QLatin1Char('/') + name;
        m_size = 0;
        return true;
    }

    void resize(qint64 wanted) {
        if (wanted < m_size) {
            if (::ftruncate(m_fd, wanted) == 0)
                m_size = wanted;
        } else if (const int code = ::posix_fallocate(m_fd, 0, wanted); code == 0) {
            m_size = wanted;
            m_refusalLogged = false;
        } else {
            // What could not be had whole is given back; the share stays as it was.
            [[maybe_unused]] const int truncated = ::ftruncate(m_fd, m_size);
            if (!std::exchange(m_refusalLogged, true))
                KELVORA_LOG(
                    Logger::LevelWarn,
                    describeErrno(QStringLiteral("No more room could be kept for unsaved text:"),
                                  code));
        }
    }

    // Lets go of the file, which stays where it is (it has gone, or holds words).
    void drop() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_path.clear();
        m_size = 0;
    }

    // Removes the file, an empty share still, and lets go of it.
    void free() {
        if (isHeld() && standsInPlace())
            ::unlink(QFile::encodeName(m_path).constData());
        drop();
    }

    const QString m_document;
    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
    // Told once in the log while the disk gives no more room.
    bool m_refusalLogged = false;
};

namespace {

// The room of each open document, for as long as a session shows it.
std::shared_ptr<Room> roomOf(const QString &document) {
    static QHash<QString, std::weak_ptr<Room>> rooms;
    if (std::shared_ptr<Room> room = rooms.value(document).lock())
        return room;
    rooms.removeIf([](const auto &entry) { return entry.value().expired(); });
    auto room = std::make_shared<Room>(document);
    rooms.insert(document, room);
    return room;
}

} // namespace

QString recoveredTextsFolder() {
    const QString folder = reserve().path;
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + RecoveredTextsFolderName;
}

QStringList recoveredTextsFolders() {
    QStringList folders;
    if (const QString inUse = recoveredTextsFolder(); !inUse.isEmpty())
        folders.append(inUse);
    for (const QString &folder : platform::Sandbox::recoveryReserveFolders()) {
        const QString texts = folder + QLatin1Char('/') + RecoveredTextsFolderName;
        if (!folders.contains(texts))
            folders.append(texts);
    }
    return folders;
}

QList<platform::Error> takeNews() {
    return std::exchange(news().untold, {});
}

QList<LeftWords> wordsLeftInShares() {
    QList<LeftWords> left;
    for (const QString &folder : platform::Sandbox::recoveryReserveFolders()) {
        for (const QString &share : sharesOfEndedRuns(folder)) {
            const std::optional<QByteArray> words = wordsIn(share);
            if (!words) {
                KELVORA_LOG(Logger::LevelWarn,
                            describeErrno(QStringLiteral("Not taken from the room kept for unsaved "
                                                         "text, as not a file of the user's: %1")
                                              .arg(share),
                                          errno));
                continue;
            }
            if (words->isEmpty()) {
                ::unlink(QFile::encodeName(share).constData());
                continue;
            }
            QString name = documentNameOf(share);
            if (name.isEmpty())
                name = QCoreApplication::translate("RecoveryReserve", "Recovered Text") +
                       QStringLiteral(".txt");
            left.append({share, name, *words});
        }
    }
    return left;
}

Share::~Share() = default;

bool Share::keepRoomFor(const QString &document, qint64 bytes) {
    const QString key = QDir::cleanPath(document);
    if (!m_room || m_room->document() != key)
        m_room = roomOf(key);
    platform::Error why;
    if (m_room->keep(roomFor(bytes), &why)) {
        // Room is kept again: what was not told of it is moot, and the next failure is told.
        news().untold.removeIf(
            [](const platform::Error &error) { return error.userInfo().contains(DocumentKey); });
        news().noRoomTold = false;
        return true;
    }
    // With Documents missing there is no disk to keep room on: that it is missing is what the
    // user hears, from whoever needs it.
    if (!QFileInfo(platform::Sandbox::documentsPath()).isDir())
        return false;
    if (!std::exchange(news().noRoomTold, true))
        news().untold.append(why);
    return false;
}

QString Share::filePath() const {
    return m_room ? m_room->path() : QString();
}

qint64 Share::size() const {
    return m_room ? m_room->size() : 0;
}

QString Share::writeCopy(const QString &name, const QByteArray &bytes, platform::Error *error) {
    int code = ENOSPC;
    const QString share = m_room ? m_room->takeWords(bytes, &code) : QString();
    if (share.isNull()) {
        platform::Error::assign(
            error, platform::Error::posix(
                       code, describeErrno(QCoreApplication::translate(
                                               "RecoveryReserve",
                                               "No copy of “%1” could be written in the room "
                                               "kept for unsaved text.")
                                               .arg(name),
                                           code)));
        return QString();
    }
    if (testHooks().atStep)
        testHooks().atStep(Step::WordsWritten, share);
    // Named after the document among the recovered texts, where it is a copy like any other.
    const QString reserveFolder = QFileInfo(share).absolutePath();
    const QString folder = reserveFolder + QLatin1Char('/') + RecoveredTextsFolderName;
    platform::Error failure;
    QString copyPath;
    if (platform::PrivateFolder::ensure(folder, &failure))
        copyPath = FileManagerAdditions::conflictPathForPath(folder + QLatin1Char('/') + name, true,
                                                             &failure);
    if (!copyPath.isNull()) {
        if (const int refused = platform::renameWithoutReplacing(share, copyPath); refused != 0) {
            failure =
                platform::Error::posix(refused, QString::fromLocal8Bit(std::strerror(refused)));
            copyPath = QString();
        }
    }
    if (copyPath.isNull()) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("The copy of %1 stays in %2 for the next launch: %3")
                        .arg(name, share, failure.description()));
        return share;
    }
    syncFolder(folder);
    syncFolder(reserveFolder);
    return copyPath;
}

void setTestHooks(TestHooks hooks) {
    testHooks() = std::move(hooks);
}

} // namespace RecoveryReserve
