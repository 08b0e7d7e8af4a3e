#pragma once

#include "platform/Error.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace platform {

// Generic passwords in a JSON file readable by the user alone: the file is made with mode 0600
// (never wider, whatever the umask), in a folder of mode 0700, replaced atomically on each change
// and guarded by a lock file against other processes. A file found with a wider mode is narrowed
// to 0600. A file whose contents cannot be read as a keychain (cut off, overwritten) is kept
// beside itself under a dated name (see DamagedFile), reported with
// KeychainFileSetAsideNotification and takeDamagedFilesSetAside(), and counts as empty, so that
// the items lost with it can be stored again; anything else that is not a regular file is left
// alone and reported as an error.
class PrivateKeychainFile {
public:
    explicit PrivateKeychainFile(QString path);

    QString path() const { return m_path; }

    QString password(const QString &service, const QString &account, Error *error) const;
    bool setPassword(const QString &service, const QString &account, const QString &password,
                     Error *error);
    bool deletePassword(const QString &service, const QString &account, Error *error);

    // Where the damaged files set aside by this process were kept, each handed out once.
    static QStringList takeDamagedFilesSetAside();

private:
    bool ensureFolder(Error *error) const;
    // lockHeld: the caller holds the lock file (a damaged file is then set aside at once).
    bool read(QJsonArray *items, Error *error, bool lockHeld) const;
    bool setAsideDamaged(bool lockHeld, QJsonArray *items, Error *error) const;
    bool write(const QJsonArray &items, Error *error) const;

    QString m_path;
};

} // namespace platform
