#pragma once

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QMetaType>
#include <QString>

#include <sys/stat.h>

// What stands where a file is read from, for the tests that hand over what is not a regular
// file, as their rows name it; the error names it kind().
class NotARegularFile {
public:
    enum Standing {
        Pipe,
        Device, // /dev/null, wherever it was asked for
        Socket,
        Folder,
        // A text file when looked at, a pipe by the time it is opened (RegularFile's hook, taken
        // back when this goes).
        LatePipe,
    };

    // Puts standing at path, its folder made as needed.
    NotARegularFile(Standing standing, const QString &path)
        : m_path(standing == Device ? QStringLiteral("/dev/null") : path) {
        QDir().mkpath(QFileInfo(path).path());
        switch (standing) {
        case Pipe:
            m_made = makePipe();
            break;
        case Device:
            m_made = true;
            break;
        case Socket:
            m_made = m_socket.listen(m_path);
            break;
        case Folder:
            m_made = QDir().mkdir(m_path);
            break;
        case LatePipe: {
            QFile file(m_path);
            m_made = file.open(QIODevice::WriteOnly) && file.write("words\n") == 6;
            platform::RegularFile::setTestHooks({[this](const QString &) {
                if (QFile::remove(m_path))
                    makePipe();
            }});
            break;
        }
        }
    }
    ~NotARegularFile() { platform::RegularFile::setTestHooks({}); }

    NotARegularFile(const NotARegularFile &) = delete;
    NotARegularFile &operator=(const NotARegularFile &) = delete;

    // Where it is read from.
    const QString &path() const { return m_path; }
    bool isMade() const { return m_made; }

    static QString kind(Standing standing) {
        switch (standing) {
        case Device:
            return QStringLiteral("a device");
        case Socket:
            return QStringLiteral("a socket");
        case Folder:
            return QStringLiteral("a folder");
        case Pipe:
        case LatePipe:
            break;
        }
        return QStringLiteral("a pipe");
    }

private:
    bool makePipe() const { return ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0; }

    QString m_path;
    QLocalServer m_socket;
    bool m_made = false;
};

Q_DECLARE_METATYPE(NotARegularFile::Standing)
