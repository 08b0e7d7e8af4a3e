#include "store/DownloadPlacement.h"

#include "platform/SafeFileWrite.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/Logger.h"
#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Step = DownloadPlacement::Step;

DownloadPlacement::TestHooks &testHooks() {
    static DownloadPlacement::TestHooks hooks;
    return hooks;
}

void reach(Step step, const QString &path) {
    if (testHooks().atStep) {
        testHooks().atStep(step, path);
    }
}

QByteArray encoded(const QString &path) {
    return QFile::encodeName(path);
}

// Opens a file to read without following a link; a pipe put in its place does not hold the
// caller until someone writes into it (it is no regular file, and is refused then).
int openToRead(const QString &path) {
    return ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

platform::Error fileError(int code, const char *what, const QString &path) {
    return platform::Error::posix(
        code, QStringLiteral("%1 “%2” (%3)")
                  .arg(QCoreApplication::translate("DownloadPlacement", what),
                       QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(code))));
}

SyncFiles::FileStamp stampOf(const struct stat &status) {
    return SyncFiles::FileStamp{{status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                                {status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
                                status.st_size,
                                status.st_ino};
}

SyncFiles::FileTime modifiedOf(const struct stat &status) {
    return SyncFiles::FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// 0, or the errno value; EINVAL where the file system cannot exchange entries.
int exchangeEntries(const QString &one, const QString &other) {
    return ::renameat2(AT_FDCWD, encoded(one).constData(), AT_FDCWD, encoded(other).constData(),
                       RENAME_EXCHANGE) == 0
               ? 0
               : errno;
}

bool cannotExchange(int code) {
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// The whole file open at fd, or nothing when it cannot be read.
std::optional<QByteArray> readAll(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// Whether the regular file at path is what the decision saw: the same bytes, or, for a file too
// large to have been read, the same file with the same size and time.
bool holdsWhatWasChecked(const QString &path, const DownloadPlacement::CheckedFile &checked) {
    const int fd = openToRead(path);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (same && checked.bytes) {
        const std::optional<QByteArray> bytes =
            status.st_size == checked.bytes->size() ? readAll(fd) : std::nullopt;
        same = bytes == checked.bytes;
    } else if (same) {
        same = quint64(status.st_ino) == checked.stamp.inode &&
               status.st_size == checked.stamp.size && modifiedOf(status) == checked.stamp.modified;
    }
    ::close(fd);
    return same;
}

bool isEmptyFile(const QString &path) {
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_size == 0;
}

QByteArray sha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray sha256OfFile(const QString &path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// Said once for each file system that cannot exchange entries.
void noteCannotExchange(const QString &path) {
    static QSet<quint64> devices;
    struct stat status {};
    if (::lstat(encoded(path).constData(), &status) != 0 || devices.contains(status.st_dev)) {
        return;
    }
    devices.insert(status.st_dev);
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("The file system of %1 cannot exchange two entries: downloads take "
                               "their place there by moving the file aside and checking it first")
                    .arg(QFileInfo(path).path()));
}

// Renames the file at path to a conflict copy of original; its new path, or a null string when
// it stays where it is.
QString renameToConflictCopy(const QString &path, const QString &original) {
    // The name chosen may be taken by the time of the rename: choose again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString copy = FileManagerAdditions::conflictPathForPath(original, true, nullptr);
        if (copy.isNull()) {
            return {};
        }
        const int code = platform::renameWithoutReplacing(path, copy);
        if (code == 0) {
            return copy;
        }
        if (code != EEXIST) {
            return {};
        }
    }
    return {};
}

} // namespace

void DownloadPlacement::setTestHooks(TestHooks hooks) {
    testHooks() = std::move(hooks);
}

std::optional<DownloadPlacement::CheckedFile> DownloadPlacement::check(const QString &path,
                                                                       platform::Error *error) {
    reach(Step::Checking, path);
    const int fd = SyncFiles::openRegularFile(path, error);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<CheckedFile> checked;
    if (::fstat(fd, &status) == 0) {
        checked = CheckedFile{stampOf(status), int(status.st_mode & 07777), std::nullopt};
        if (status.st_size <= SyncFiles::MaximumMergeSize) {
            checked->bytes = readAll(fd);
            if (!checked->bytes) {
                checked.reset();
            }
        }
    }
    ::close(fd);
    if (!checked) {
        platform::Error::assign(error, fileError(EIO, "Could not read", path));
    }
    return checked;
}

DownloadPlacement::DownloadPlacement(const QString &download, const QString &path)
    : m_download(download)
    , m_path(path) {}

DownloadPlacement::~DownloadPlacement() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool DownloadPlacement::open(platform::Error *error) {
    m_fd = openToRead(m_download);
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        platform::Error::assign(error,
                                fileError(m_fd < 0 ? errno : EINVAL, "Could not read", m_download));
        return false;
    }
    m_inode = status.st_ino;
    m_modified = modifiedOf(status);
    m_size = status.st_size;
    return true;
}

quint64 DownloadPlacement::downloadInode() const {
    return m_inode;
}

bool DownloadPlacement::flush(platform::Error *error) {
    if (::fdatasync(m_fd) != 0) {
        platform::Error::assign(error, fileError(errno, "Could not save", m_path));
        return false;
    }
    return true;
}

DownloadPlacement::Outcome DownloadPlacement::create(platform::Error *error) {
    reach(Step::Placing, m_path);
    platform::Error failure;
    if (!platform::SafeFileWrite::createFrom(m_download, m_path, &failure)) {
        const bool appeared = platform::SafeFileWrite::systemErrorOf(failure) == EEXIST;
        platform::Error::assign(error, failure);
        return appeared ? Outcome::NotPlaced : Outcome::Failed;
    }
    reach(Step::Placed, m_path);
    takePlacedStamp();
    return Outcome::Placed;
}

DownloadPlacement::Outcome DownloadPlacement::replace(const CheckedFile &checked,
                                                      platform::Error *error) {
    // The download takes the replaced file's mode before it stands in its place.
    struct stat status {};
    if (::fstat(m_fd, &status) == 0 && int(status.st_mode & 07777) != checked.mode) {
        ::fchmod(m_fd, mode_t(checked.mode));
    }
    reach(Step::Placing, m_path);
    if (!notePlacement(QString(), checked, error)) {
        return Outcome::Failed;
    }
    const int exchanged =
        testHooks().exchangeRefused ? EINVAL : exchangeEntries(m_download, m_path);
    if (exchanged == 0) {
        return replaceByExchange(checked, error);
    }
    if (cannotExchange(exchanged)) {
        noteCannotExchange(m_path);
        return replaceByMovingAside(checked, error);
    }
    if (exchanged == ENOENT && !SyncFiles::entryExists(m_path)) {
        return notPlaced(error); // removed since the check
    }
    platform::Error::assign(error, fileError(exchanged, "Could not save", m_path));
    return Outcome::Failed;
}

// The download stands in place and the file it replaced under the download's name.
DownloadPlacement::Outcome DownloadPlacement::replaceByExchange(const CheckedFile &checked,
                                                                platform::Error *error) {
    reach(Step::Placed, m_path);
    if (holdsWhatWasChecked(m_download, checked)) {
        ::unlink(encoded(m_download).constData());
        takePlacedStamp();
        return Outcome::Placed;
    }
    // Written after the check: the file goes back to its place, unless the download was written
    // into there meanwhile too.
    if (downloadStandsUnchangedAt(m_path) && exchangeEntries(m_download, m_path) == 0) {
        reach(Step::Undone, m_path);
        removeDownloadOrKeep(m_download);
        return notPlaced(error);
    }
    keepAsConflictCopy(m_download);
    takePlacedStamp();
    return Outcome::Placed;
}

DownloadPlacement::Outcome DownloadPlacement::replaceByMovingAside(const CheckedFile &checked,
                                                                   platform::Error *error) {
    const QString kept = platform::SafeFileWrite::temporaryPathFor(m_path);
    if (!notePlacement(kept, checked, error)) {
        return Outcome::Failed;
    }
    int code = platform::renameWithoutReplacing(m_path, kept);
    if (code != 0) {
        if (code == ENOENT) {
            return notPlaced(error);
        }
        platform::Error::assign(error, fileError(code, "Could not save", m_path));
        return Outcome::Failed;
    }
    reach(Step::MovedAside, m_path);
    if (!holdsWhatWasChecked(kept, checked)) {
        if (platform::renameWithoutReplacing(kept, m_path) == 0) {
            reach(Step::Undone, m_path);
        } else {
            keepAsConflictCopy(kept);
        }
        return notPlaced(error);
    }
    // The place is empty now, but never replaced: a file made there meanwhile stays.
    code = platform::renameWithoutReplacing(m_download, m_path);
    if (code == 0) {
        reach(Step::Placed, m_path);
        ::unlink(encoded(kept).constData());
        takePlacedStamp();
        return Outcome::Placed;
    }
    if (code == EEXIST) {
        // What took the place stays there; the file moved aside goes beside it, unless it holds
        // nothing (as a new file's placeholder).
        if (isEmptyFile(kept)) {
            ::unlink(encoded(kept).constData());
        } else {
            keepAsConflictCopy(kept);
        }
        return notPlaced(error);
    }
    if (platform::renameWithoutReplacing(kept, m_path) != 0) {
        keepAsConflictCopy(kept);
    }
    platform::Error::assign(error, fileError(code, "Could not save", m_path));
    return Outcome::Failed;
}

bool DownloadPlacement::notePlacement(const QString &kept, const CheckedFile &checked,
                                      platform::Error *error) {
    const platform::TemporaryFiles::Placement placement{
        m_download, m_inode, kept, m_path, checked.bytes ? sha256(*checked.bytes) : QByteArray()};
    if (!platform::TemporaryFiles::notePlacement(placement)) {
        platform::Error::assign(error, fileError(EIO, "Could not save", m_path));
        return false;
    }
    return true;
}

bool DownloadPlacement::downloadStandsUnchangedAt(const QString &path) const {
    struct stat atPath {};
    struct stat own {};
    return ::lstat(encoded(path).constData(), &atPath) == 0 && S_ISREG(atPath.st_mode) &&
           quint64(atPath.st_ino) == m_inode && ::fstat(m_fd, &own) == 0 &&
           modifiedOf(own) == m_modified && own.st_size == m_size;
}

void DownloadPlacement::removeDownloadOrKeep(const QString &path) {
    if (downloadStandsUnchangedAt(path)) {
        ::unlink(encoded(path).constData());
    } else {
        keepAsConflictCopy(path);
    }
}

void DownloadPlacement::discardDownload() {
    if (m_fd < 0) {
        ::unlink(encoded(m_download).constData());
    } else if (downloadStandsUnchangedAt(m_download)) {
        ::unlink(encoded(m_download).constData());
    }
}

bool DownloadPlacement::keepAsConflictCopy(const QString &path) {
    const QString copy = renameToConflictCopy(path, m_path);
    if (copy.isNull()) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("%1 changed while its download took its place; that text "
                                   "stays at %2: no conflict copy could be made")
                        .arg(m_path, path));
        return false;
    }
    m_conflictCopy = copy;
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("%1 changed while its download took its place; that text is kept "
                               "in %2")
                    .arg(m_path, copy));
    return true;
}

void DownloadPlacement::takePlacedStamp() {
    struct stat status {};
    m_placedStamp.reset();
    if (::fstat(m_fd, &status) == 0 && modifiedOf(status) == m_modified &&
        status.st_size == m_size) {
        m_placedStamp = stampOf(status);
    }
}

DownloadPlacement::Outcome DownloadPlacement::notPlaced(platform::Error *error) {
    platform::Error::assign(
        error, fileError(EBUSY, "Changed while its download came, so not replaced:", m_path));
    KELVORA_LOG(Logger::LevelInfo,
                QStringLiteral("%1 changed while its download came: it stays, and the next pass "
                               "merges again")
                    .arg(m_path));
    return Outcome::NotPlaced;
}

bool DownloadPlacement::keepWordsOf(const platform::TemporaryFiles::KeptFile &file,
                                    const QString &localRoot, QString *keptAs) {
    const QString original = QDir::cleanPath(file.original);
    const QString folder = QFileInfo(original).path();
    if (QFileInfo(file.path).path() != folder) {
        return false;
    }
    struct stat status {};
    if (::lstat(encoded(file.path).constData(), &status) != 0) {
        return true;
    }
    // Moved aside and never put back: it goes back to its place, whatever it is.
    if (!SyncFiles::entryExists(original) &&
        platform::renameWithoutReplacing(file.path, original) == 0) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("A run that ended while %1 stood under a temporary name put it "
                                   "back in its place")
                        .arg(original));
        *keptAs = original;
        return true;
    }
    if (!S_ISREG(status.st_mode) || !StringAdditions::isPathInsideFolder(original, localRoot) ||
        SyncFiles::folderContainmentError(folder, localRoot)) {
        KELVORA_LOG(Logger::LevelWarn, QStringLiteral("%1 may hold the words of %2: left as it is")
                                           .arg(file.path, file.original));
        return false;
    }
    // Held elsewhere (in the download, in a conflict copy made before, on the server), or nothing
    // to hold.
    if (status.st_size == 0 ||
        (!file.checkedHash.isEmpty() && sha256OfFile(file.path) == file.checkedHash) ||
        SyncFiles::haveSameContents(file.path, original)) {
        return ::unlink(encoded(file.path).constData()) == 0;
    }
    const QString kept = renameToConflictCopy(file.path, original);
    if (kept.isNull()) {
        return false;
    }
    KELVORA_LOG(Logger::LevelWarn,
                QStringLiteral("A run that ended while a download took the place of %1 left its "
                               "text under a temporary name: it is kept as %2")
                    .arg(original, kept));
    *keptAs = kept;
    return true;
}
