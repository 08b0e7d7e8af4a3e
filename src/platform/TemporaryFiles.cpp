#include "platform/TemporaryFiles.h"

#include "platform/Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcTemporary, "kelvora.temporary")

// The start time of process pid in clock ticks since boot (field 22 of /proc/<pid>/stat), or -1
// when there is no such process. The time tells a process from a later one with the same id.
qint64 startTimeOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The command name (field 2) may hold blanks and parentheses: count from its last ")".
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) {
        return -1;
    }
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int StartTimeField = 22 - 3; // fields after the name begin with field 3
    bool ok = false;
    const qint64 start =
        fields.size() > StartTimeField ? fields.at(StartTimeField).toLongLong(&ok) : -1;
    return ok ? start : -1;
}

// "<pid>.<start>" of this process.
const QString &ownMark() {
    static const QString mark = [] {
        const qint64 pid = ::getpid();
        return QStringLiteral("%1.%2").arg(pid).arg(qMax<qint64>(startTimeOf(pid), 0));
    }();
    return mark;
}

// "<prefix><pid>.<start>-<random>".
const QRegularExpression &markedName() {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\.kelvora-write-|kelvora-)([0-9]+\\.[0-9]+)-[0-9a-f]{12}$"));
    return pattern;
}

// A process mark as a record file is named.
const QRegularExpression &markPattern() {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\.([0-9]+)$"));
    return pattern;
}

// An earlier version's write temporary: unmarked.
const QRegularExpression &unmarkedWriteName() {
    static const QRegularExpression pattern(QStringLiteral("^\\.kelvora-write-[0-9a-f]{16}$"));
    return pattern;
}

// An earlier version's upload snapshot: an upper-case UUID. Only the tmp folder is swept for
// these: elsewhere such a name may be anybody's.
const QRegularExpression &unmarkedSnapshotName() {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern;
}

bool isProcessGone(qint64 pid, qint64 start) {
    const qint64 now = startTimeOf(pid);
    if (now >= 0) {
        return now != start;
    }
    // Without /proc, ask the system whether the id is in use at all.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Where each process keeps its record, a file named by its mark.
QString recordsFolder() {
    return Sandbox::applicationSupportPath() + QStringLiteral("/Temporaries");
}

// A record being rewritten: "<mark>.compacting".
const QString CompactingSuffix = QStringLiteral(".compacting");

// Placements noted before the record is rewritten without the finished ones.
constexpr int PlacementsBeforeCompacting = 256;

QByteArray encodedPath(const QString &path) {
    return QFile::encodeName(path).toPercentEncoding();
}

QString decodedPath(const QByteArray &field) {
    return QFile::decodeName(QByteArray::fromPercentEncoding(field));
}

// This process's record, one line per entry: "F <folder>" for a folder where temporary files are
// made, "P <download> <inode> <kept or -> <original> <checked hash or ->" for a placement, paths
// percent-encoded. Appended to, a line in one write, so that a kill at any moment leaves it whole
// up to its last line; rewritten only whole (a new file renamed over it) to drop the placements
// that left nothing. Sandbox paths can change while a process runs (each test has its own), so
// the record follows the sandbox.
class Record {
public:
    ~Record() { close(); }

    static QString ownPath() { return recordsFolder() + QLatin1Char('/') + ownMark(); }

    bool append(const QByteArray &line) {
        const QString path = ownPath();
        if (path != m_path) {
            close();
            m_path = path;
        }
        if (m_fd < 0) {
            Sandbox::ensureFolder(QFileInfo(path).path());
            m_fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0) {
                return false;
            }
        }
        // One write for a line, so that the line is there whole or not at all.
        return ::write(m_fd, line.constData(), size_t(line.size())) == ssize_t(line.size());
    }

    // Replaces the record with lines (whole, or not at all); false when it could not.
    bool rewrite(const QByteArray &lines) {
        const QString path = ownPath();
        const QString next = path + CompactingSuffix;
        const QByteArray encodedNext = QFile::encodeName(next);
        const int fd = ::open(encodedNext.constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool written =
            fd >= 0 && ::write(fd, lines.constData(), size_t(lines.size())) == lines.size();
        if (fd >= 0) {
            ::close(fd);
        }
        if (!written ||
            ::rename(encodedNext.constData(), QFile::encodeName(path).constData()) != 0) {
            ::unlink(encodedNext.constData());
            return false;
        }
        close(); // the next line goes into the new file
        m_placements = 0;
        return true;
    }

    // Placements noted since the record was last rewritten.
    int &placements() { return m_placements; }

    // The folders noted in this record already, so that each is written once.
    QSet<QString> &notedFolders() {
        const QString path = ownPath();
        if (path != m_foldersPath) {
            m_folders.clear();
            m_foldersPath = path;
        }
        return m_folders;
    }

private:
    void close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    QString m_path;
    int m_fd = -1;
    int m_placements = 0;
    QString m_foldersPath;
    QSet<QString> m_folders;
};

QMutex &recordMutex() {
    static QMutex mutex;
    return mutex;
}

Record &ownRecord() {
    static Record record;
    return record;
}

// What an ended process's record says.
struct RecordedPlacement {
    QString download;
    quint64 inode = 0;
    QString kept;
    QString original;
    QByteArray checkedHash;
};
struct ReadRecord {
    QStringList folders;
    QList<RecordedPlacement> placements;
};

ReadRecord readRecord(const QString &path) {
    ReadRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return record;
    }
    // A line cut by a kill has no end: it is left out.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
        const QList<QByteArray> fields = lines.at(index).split(' ');
        if (fields.size() == 2 && fields.at(0) == "F") {
            record.folders.append(decodedPath(fields.at(1)));
        } else if (fields.size() == 6 && fields.at(0) == "P") {
            RecordedPlacement placement;
            placement.download = decodedPath(fields.at(1));
            placement.inode = fields.at(2).toULongLong();
            placement.kept = fields.at(3) == "-" ? QString() : decodedPath(fields.at(3));
            placement.original = decodedPath(fields.at(4));
            placement.checkedHash =
                fields.at(5) == "-" ? QByteArray() : QByteArray::fromHex(fields.at(5));
            record.placements.append(placement);
        }
    }
    return record;
}

bool isRegularFile(const QString &path, struct stat *status) {
    return ::lstat(QFile::encodeName(path).constData(), status) == 0 && S_ISREG(status->st_mode);
}

bool entryExists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool removeFile(const QString &path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Sweeps what the ended process of mark left; false when something that may hold a user's words
// stays where it is.
bool sweepRecord(const QString &mark, const ReadRecord &record,
                 const TemporaryFiles::KeepWords &keepWords, int *removed) {
    QSet<QString> handled;
    bool done = true;
    const auto keep = [&](const QString &path, const RecordedPlacement &placement) {
        const TemporaryFiles::KeptFile file{path, placement.original, placement.checkedHash};
        if (!keepWords || !keepWords(file)) {
            qCWarning(lcTemporary) << "Left in place, as it may hold the words of"
                                   << placement.original << ":" << path;
            done = false;
        }
    };
    for (const RecordedPlacement &placement : record.placements) {
        handled.insert(QDir::cleanPath(placement.download));
        handled.insert(QDir::cleanPath(placement.kept));
        struct stat status {};
        if (isRegularFile(placement.download, &status)) {
            if (quint64(status.st_ino) == placement.inode) {
                // Still the download itself: the placement never happened, or was undone.
                *removed += removeFile(placement.download);
            } else {
                keep(placement.download, placement);
            }
        }
        if (!placement.kept.isEmpty() && entryExists(placement.kept)) {
            keep(placement.kept, placement);
        }
    }
    for (const QString &folder : record.folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString path = it.next();
            const QRegularExpressionMatch match = markedName().match(it.fileName());
            struct stat status {};
            if (match.hasMatch() && match.captured(1) == mark &&
                !handled.contains(QDir::cleanPath(path)) && isRegularFile(path, &status) &&
                removeFile(path)) {
                ++*removed;
            }
        }
    }
    return done;
}

} // namespace

QString TemporaryFiles::newName(const QString &prefix) {
    const quint64 random = QRandomGenerator::global()->generate64() & 0xffffffffffffULL;
    return prefix + ownMark() + QStringLiteral("-%1").arg(random, 12, 16, QLatin1Char('0'));
}

QString TemporaryFiles::newPath(const QString &folder, const QString &prefix) {
    noteFolder(folder);
    return folder + QLatin1Char('/') + newName(prefix);
}

int TemporaryFiles::createPrivateFile(const QString &folder, const QString &name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    noteFolder(folder);
    const int directory = ::open(QFile::encodeName(folder).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) {
        return -1;
    }
    struct stat status {};
    const bool looked = ::fstat(directory, &status) == 0;
    const int lookError = errno;
    if (!looked || status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(directory);
        errno = looked ? EPERM : lookError;
        return -1;
    }
    const int fd = ::openat(directory, QFile::encodeName(name).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const int code = errno;
    ::close(directory);
    errno = code;
    return fd;
}

TemporaryFiles::ScratchFile TemporaryFiles::createScratchFile() {
    // Fresh names tried when one is taken (something was put at it meanwhile).
    constexpr int NameAttempts = 4;
    const QString folder = Sandbox::temporaryPath();
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString name = newName(ScratchPrefix);
        const int fd = createPrivateFile(folder, name);
        if (fd >= 0)
            return {fd, folder + QLatin1Char('/') + name};
        if (errno != EEXIST)
            break;
    }
    return {};
}

QString TemporaryFiles::markOf(const QString &name, const QString &prefix) {
    static const QRegularExpression rest(QStringLiteral("^([0-9]+\\.[0-9]+)-[0-9a-f]{12}$"));
    if (!name.startsWith(prefix)) {
        return QString();
    }
    return rest.match(QStringView(name).mid(prefix.size())).captured(1);
}

bool TemporaryFiles::hasEnded(const QString &mark) {
    const QRegularExpressionMatch match = markPattern().match(mark);
    return match.hasMatch() && mark != ownMark() &&
           isProcessGone(match.captured(1).toLongLong(), match.captured(2).toLongLong());
}

bool TemporaryFiles::isTemporaryName(const QString &name) {
    return markedName().match(name).hasMatch() || unmarkedWriteName().match(name).hasMatch() ||
           unmarkedSnapshotName().match(name).hasMatch();
}

bool TemporaryFiles::noteFolder(const QString &folder) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QMutexLocker locker(&recordMutex());
    Record &record = ownRecord();
    if (record.notedFolders().contains(clean)) {
        return true;
    }
    if (!record.append("F " + encodedPath(clean) + '\n')) {
        qCWarning(lcTemporary) << "Could not note the folder of a temporary file:" << clean
                               << std::strerror(errno);
        return false;
    }
    record.notedFolders().insert(clean);
    return true;
}

bool TemporaryFiles::notePlacement(const Placement &placement) {
    const QByteArray line =
        "P " + encodedPath(placement.download) + ' ' + QByteArray::number(placement.downloadInode) +
        ' ' + (placement.kept.isEmpty() ? "-" : encodedPath(placement.kept)) + ' ' +
        encodedPath(placement.original) + ' ' +
        (placement.checkedHash.isEmpty() ? "-" : placement.checkedHash.toHex()) + '\n';
    QMutexLocker locker(&recordMutex());
    if (!ownRecord().append(line)) {
        qCWarning(lcTemporary) << "Could not note a download's placement:" << placement.original
                               << std::strerror(errno);
        return false;
    }
    ++ownRecord().placements();
    return true;
}

bool TemporaryFiles::noteMoveThrough(const QString &temporary, const QString &original) {
    return notePlacement({QString(), 0, temporary, original, QByteArray()});
}

void TemporaryFiles::forgetFinishedPlacements() {
    QMutexLocker locker(&recordMutex());
    Record &record = ownRecord();
    if (record.placements() < PlacementsBeforeCompacting) {
        return;
    }
    QFile file(Record::ownPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QByteArray kept;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
        const QByteArray &line = lines.at(index);
        const QList<QByteArray> fields = line.split(' ');
        const bool finished = fields.size() == 6 && fields.at(0) == "P" &&
                              !entryExists(decodedPath(fields.at(1))) &&
                              (fields.at(3) == "-" || !entryExists(decodedPath(fields.at(3))));
        if (!finished) {
            kept += line + '\n';
        }
    }
    if (!record.rewrite(kept)) {
        qCWarning(lcTemporary) << "Could not rewrite the record of temporary files";
    }
}

int TemporaryFiles::removeLeftoversEverywhere(const KeepWords &keepWords) {
    int removed = 0;
    const QString folder = recordsFolder();
    const QFileInfoList records =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &recordFile : records) {
        QString name = recordFile.fileName();
        // A rewrite cut short: the record it was to replace is still whole.
        const bool compacting = name.endsWith(CompactingSuffix);
        if (compacting) {
            name.chop(CompactingSuffix.size());
        }
        const QRegularExpressionMatch mark = markPattern().match(name);
        if (!mark.hasMatch() || mark.captured(0) == ownMark() ||
            !isProcessGone(mark.captured(1).toLongLong(), mark.captured(2).toLongLong())) {
            continue;
        }
        if (compacting) {
            removeFile(recordFile.filePath());
            continue;
        }
        if (sweepRecord(mark.captured(0), readRecord(recordFile.filePath()), keepWords, &removed)) {
            removeFile(recordFile.filePath());
        }
    }
    QDirIterator snapshots(Sandbox::temporaryPath(),
                           QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (snapshots.hasNext()) {
        const QString path = snapshots.next();
        struct stat status {};
        if (unmarkedSnapshotName().match(snapshots.fileName()).hasMatch() &&
            isRegularFile(path, &status) && removeFile(path)) {
            ++removed;
        }
    }
    // An earlier version's list of folders outside the sandbox: those folders were swept by name
    // alone, which took files of the user's that looked like temporary ones. It is not read.
    QFile::remove(Sandbox::applicationSupportPath() + QStringLiteral("/TemporaryFolders.json"));
    return removed;
}

} // namespace platform
