#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted on a temporary folder for as long as the object lives: a disk that a test
// can fill up. Mounting needs the right to (root); where it is refused, isMounted() is false and
// whyNot() says why, for the test to skip with.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes) {
        if (!m_folder.isValid()) {
            m_whyNot = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_whyNot = QStringLiteral("mounting a small tmpfs for a full disk is not allowed "
                                      "here (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_folder.path(); }

    // Takes every free byte with one file, so that the next byte written anywhere on the disk
    // fails with ENOSPC. False when the disk did not fill.
    bool fill() {
        const QByteArray name = QFile::encodeName(path() + QStringLiteral("/.filler"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Gives the room back.
    void release() { QFile::remove(path() + QStringLiteral("/.filler")); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};

// Kelvora's home on a small disk (Documents, the settings, the caches and the room kept for unsaved
// text share it, as under a home folder), with the runtime folder on a file system of its own, as
// the session's is, which a logout empties.
class HomeOnSmallDisk {
    // The runtime folder's file system (the session's).
    QTemporaryDir m_session;

public:
    explicit HomeOnSmallDisk(qint64 bytes = 24 * 1024 * 1024)
        : disk(bytes) {
        m_ready = disk.isMounted() && QDir().mkpath(home) && QDir().mkpath(runtimeFolder) &&
                  QFile::link(runtimeFolder, home + QStringLiteral("/Runtime"));
    }

    bool isReady() const { return m_ready; }
    QString whyNot() const {
        return disk.isMounted() ? QStringLiteral("the home could not be made") : disk.whyNot();
    }
    // What the logout does to the runtime folder.
    bool emptyRuntimeFolder() const {
        return QDir(runtimeFolder).removeRecursively() && QDir().mkpath(runtimeFolder);
    }

    SmallDisk disk;
    const QString home = disk.path() + QStringLiteral("/home");
    const QString runtimeFolder = m_session.path() + QStringLiteral("/session");

private:
    bool m_ready = false;
};
