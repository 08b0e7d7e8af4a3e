#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

inline const QString RegularFileErrorDomain = QStringLiteral("RegularFileErrorDomain");

// A file that comes from elsewhere, opened to be read: one handed over or named by a link or a
// command, imported, picked in the document browser, or copied. What stands at the path is looked
// at before it is opened, so that a device is not even opened (opening some has effects of its
// own), and again once it is open, so that nothing put in its place meanwhile gets through; the
// open itself never waits, where a pipe with no writer would hold Kelvora for good. Anything but
// a regular file (a folder, a pipe, a device, a socket) is refused at once, and the error says so
// in the same words wherever it comes from: "“name” is not a regular file but a pipe, …".
class RegularFile {
public:
    enum class Links { Follow, Refuse };
    // The codes of its errors, which carry the system's error number as "errno" where there is
    // one.
    enum ErrorCode {
        NotRegular = 1,   // a folder, a pipe, a device or a socket stands at the path
        SymbolicLink = 2, // a link stands at the path, and links are refused
        NotOpened = 3,    // the file could not be opened (missing, no right to read it)
        NotRead = 4,      // the file could not be read
    };

    // The file at path, open for reading; not open, with *error, when it cannot be opened or is
    // not a regular file (or is a symbolic link, when links are refused).
    static RegularFile openForReading(const QString &path, Links links, Error *error = nullptr);

    RegularFile() = default;
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;
    ~RegularFile();

    bool isOpen() const { return m_fd >= 0; }
    // Closed with this object; -1 while not open.
    int descriptor() const { return m_fd; }
    // The size and permission bits the file had as it was opened.
    qint64 size() const { return m_size; }
    int permissions() const { return m_permissions; }

    // Up to maximum bytes from where the file is read up to now (its start at first), read
    // straight into one buffer: a long text is neither copied from piece to piece nor held twice,
    // and the file may turn out longer than it was. None, with *error, when it cannot be read.
    std::optional<QByteArray> read(qsizetype maximum, Error *error = nullptr);

    // The moment between the look at the path and its opening, at which a test may put
    // something else there. Process-wide; for tests only.
    struct TestHooks {
        std::function<void(const QString &path)> beforeOpen;
    };
    static void setTestHooks(TestHooks hooks);

private:
    RegularFile(QString path, int fd, qint64 size, int permissions);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    int m_permissions = -1;
};

} // namespace platform
