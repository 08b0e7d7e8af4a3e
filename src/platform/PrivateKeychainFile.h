#pragma once

#include "platform/Error.h"

#include <QJsonArray>
#include <QString>

namespace platform {

// Generic passwords in a JSON file readable by the user alone: the file is made with mode 0600
// (never wider, whatever the umask), in a folder of mode 0700, replaced atomically on each change
// and guarded by a lock file against other processes. A file that cannot be read as a keychain is
// left untouched and reported; a file found with a wider mode is narrowed to 0600.
class PrivateKeychainFile {
public:
    explicit PrivateKeychainFile(QString path);

    QString path() const { return m_path; }

    QString password(const QString &service, const QString &account, Error *error) const;
    bool setPassword(const QString &service, const QString &account, const QString &password,
                     Error *error);
    bool deletePassword(const QString &service, const QString &account, Error *error);

private:
    bool ensureFolder(Error *error) const;
    bool read(QJsonArray *items, Error *error) const;
    bool write(const QJsonArray &items, Error *error) const;

    QString m_path;
};

} // namespace platform
