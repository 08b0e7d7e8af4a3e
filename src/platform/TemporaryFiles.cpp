#include "platform/TemporaryFiles.h"

#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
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
        QStringLiteral("^(?:\\.kelvora-write-|kelvora-)([0-9]+)\\.([0-9]+)-[0-9a-f]{12}$"));
    return pattern;
}

// An earlier version's write temporary: unmarked, but with Kelvora's own prefix wherever it is.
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

bool isUnmarkedSnapshot(const QString &name) {
    return unmarkedSnapshotName().match(name).hasMatch();
}

template <typename Predicate>
int removeFilesNamed(const QString &folder, bool recursive, Predicate isLeftOver) {
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink() && isLeftOver(info.fileName()) && QFile::remove(path)) {
            ++removed;
        }
    }
    return removed;
}

bool isProcessGone(qint64 pid, qint64 start) {
    const qint64 now = startTimeOf(pid);
    if (now >= 0) {
        return now != start;
    }
    // Without /proc, ask the system whether the id is in use at all.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

QString listPath() {
    return Sandbox::applicationSupportPath() + QStringLiteral("/TemporaryFolders.json");
}

QMutex &listMutex() {
    static QMutex mutex;
    return mutex;
}

// The folders already on the list in this process, so that each is written once.
QSet<QString> &notedFolders() {
    static QSet<QString> folders;
    return folders;
}

QStringList readList(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList folders;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        if (value.isString() && QDir::isAbsolutePath(value.toString())) {
            folders.append(value.toString());
        }
    }
    return folders;
}

bool isInside(const QString &path, const QString &folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString TemporaryFiles::newName(const QString &prefix) {
    const quint64 random = QRandomGenerator::global()->generate64() & 0xffffffffffffULL;
    return prefix + ownMark() + QStringLiteral("-%1").arg(random, 12, 16, QLatin1Char('0'));
}

bool TemporaryFiles::isTemporaryName(const QString &name) {
    return markedName().match(name).hasMatch() || unmarkedWriteName().match(name).hasMatch() ||
           isUnmarkedSnapshot(name);
}

bool TemporaryFiles::isLeftOver(const QString &name) {
    const QRegularExpressionMatch marked = markedName().match(name);
    if (marked.hasMatch()) {
        return isProcessGone(marked.captured(1).toLongLong(), marked.captured(2).toLongLong());
    }
    return unmarkedWriteName().match(name).hasMatch();
}

int TemporaryFiles::removeLeftovers(const QString &folder, bool recursive) {
    return removeFilesNamed(folder, recursive, isLeftOver);
}

int TemporaryFiles::createPrivateFile(const QString &folder, const QString &name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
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

void TemporaryFiles::noteFolder(const QString &folder) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The sandbox's own folders are swept anyway (the list itself lies in one of them).
    const QStringList own = Sandbox::privateFolders() + QStringList{Sandbox::documentsPath()};
    for (const QString &root : own) {
        if (isInside(clean, QDir::cleanPath(root))) {
            return;
        }
    }
    QMutexLocker locker(&listMutex());
    if (notedFolders().contains(clean)) {
        return;
    }
    const QString path = listPath();
    QStringList folders = readList(path);
    if (!folders.contains(clean)) {
        folders.append(clean);
        Error error;
        if (!SafeFileWrite::replace(
                path, QJsonDocument(QJsonArray::fromStringList(folders)).toJson(), &error)) {
            qCWarning(lcTemporary)
                << "Could not note the folder of a temporary file:" << error.description();
            return;
        }
    }
    notedFolders().insert(clean);
}

int TemporaryFiles::removeLeftoversEverywhere() {
    int removed = 0;
    for (const QString &folder : Sandbox::privateFolders()) {
        removed += removeLeftovers(folder, true);
    }
    removed += removeFilesNamed(Sandbox::temporaryPath(), false, isUnmarkedSnapshot);
    QMutexLocker locker(&listMutex());
    const QString path = listPath();
    const QStringList listed = readList(path);
    for (const QString &folder : listed) {
        removed += removeLeftovers(folder, false);
    }
    if (!listed.isEmpty()) {
        QFile::remove(path);
        notedFolders().clear();
    }
    return removed;
}

} // namespace platform
