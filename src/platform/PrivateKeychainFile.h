#pragma once

#include "platform/Error.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace platform {

// Generic passwords in a JSON file readable by the user alone: the file is made with mode 0600
// (never wider, whatever the umask), in a folder of mode 0700, replaced atomically on each change
// and guarded by a lock file against other processes. A file found with a wider mode is narrowed
// to 0600. A file whose contents cannot be read as a keychain (cut off, overwritten) is kept as
// it is: every read and write fails with KeychainDamagedError, and nothing in it counts as
// absent, until it can be read again (mended by hand). It is reported once with
// KeychainFileDamagedNotification and takeDamagedFilesFound(). Anything else that is not a
// regular file is left alone and reported as an error.
class PrivateKeychainFile {
public:
    explicit PrivateKeychainFile(QString path);

    QString path() const { return m_path; }

    QString password(const QString &service, const QString &account, Error *error) const;
    bool setPassword(const QString &service, const QString &account, const QString &password,
                     Error *error);
    bool deletePassword(const QString &service, const QString &account, Error *error);

    // The damaged files this process met, each handed out once.
    static QStringList takeDamagedFilesFound();
    // Whether the file cannot be read as a keychain, read now (a file met damaged anew is
    // reported as any read reports it).
    bool isDamaged() const;

private:
    bool ensureFolder(Error *error) const;
    bool read(QJsonArray *items, Error *error) const;
    // The error of a damaged file, which is reported the first time it is met.
    Error damaged() const;
    bool write(const QJsonArray &items, Error *error) const;

    QString m_path;
};

} // namespace platform
