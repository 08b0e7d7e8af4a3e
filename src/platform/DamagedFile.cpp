#include "platform/DamagedFile.h"

#include "platform/NotificationCenter.h"
#include "platform/SafeFileWrite.h"

#include <QCoreApplication>
#include <QMutex>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace DamagedFile {

namespace {

bool entryExists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A free name for the file and all its companions.
QString freeName(const QString &path, const QStringList &companionSuffixes, const QDateTime &now) {
    const QString stem =
        path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int number = 1;; ++number) {
        const QString candidate =
            number == 1 ? stem : stem + QLatin1Char(' ') + QString::number(number);
        bool free = !entryExists(candidate);
        for (const QString &suffix : companionSuffixes) {
            free = free && !entryExists(candidate + suffix);
        }
        if (free) {
            return candidate;
        }
    }
}

struct Reports {
    QMutex mutex;
    QList<Kept> kept;
};

Reports &reports() {
    static Reports shared;
    return shared;
}

} // namespace

QString keepCopy(const QString &path, Error *error, const QDateTime &now) {
    const QString copy = freeName(path, {}, now);
    Error failure;
    if (!SafeFileWrite::createCopy(path, copy, &failure)) {
        Error::assign(error, Error(failure.domain(), failure.code(),
                                   QStringLiteral("No copy of “%1” could be kept: %2")
                                       .arg(QFileInfo(path).fileName(), failure.description()),
                                   failure.userInfo()));
        return QString();
    }
    return copy;
}

void report(const Kept &kept) {
    {
        Reports &shared = reports();
        const QMutexLocker locker(&shared.mutex);
        shared.kept.append(kept);
    }
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application,
            [] { NotificationCenter::defaultCenter().post(DamagedFileKeptNotification, nullptr); },
            Qt::QueuedConnection);
    }
}

QList<Kept> takeReports() {
    Reports &shared = reports();
    const QMutexLocker locker(&shared.mutex);
    return std::exchange(shared.kept, {});
}

QString setAside(const QString &path, const QStringList &companionSuffixes, Error *error,
                 const QDateTime &now) {
    const QString aside = freeName(path, companionSuffixes, now);
    const auto failed = [error](const QString &moved, int code) {
        Error::assign(error,
                      Error::posix(code, QStringLiteral("“%1” could not be set aside: %2")
                                             .arg(QFileInfo(moved).fileName(),
                                                  QString::fromLocal8Bit(std::strerror(code)))));
        return QString();
    };
    // The companions first: a journal left beside a new file of the old name would be applied
    // to it.
    for (const QString &suffix : companionSuffixes) {
        if (!entryExists(path + suffix)) {
            continue;
        }
        if (const int code = renameWithoutReplacing(path + suffix, aside + suffix); code != 0) {
            return failed(path + suffix, code);
        }
    }
    if (const int code = renameWithoutReplacing(path, aside); code != 0) {
        return failed(path, code);
    }
    return aside;
}

} // namespace DamagedFile

} // namespace platform
