#pragma once

#include "platform/Error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Posted (no user info) when DamagedFile::report() has news for the application.
inline const QString DamagedFileKeptNotification = QStringLiteral("DamagedFileKeptNotification");

// A file of Kelvora's own that can no longer be read (a damaged store or keychain) is never
// deleted and never written over: it is kept beside itself under a dated name, so that nothing in
// it is lost and a new file can take its place.
namespace DamagedFile {

// Renames path to "<path>.damaged-<yyyyMMdd-HHmmss>" (with " 2", " 3", ... when that is taken),
// and each companion path + suffix that exists (a database's journal) to the new name + suffix.
// Returns the new path of the file, or a null string with *error when it could not be moved.
QString setAside(const QString &path, const QStringList &companionSuffixes = {},
                 Error *error = nullptr, const QDateTime &now = QDateTime::currentDateTime());

// Keeps a copy of path under the name setAside() would give it, and leaves the file where it is
// (one that is written anew at once, such as the settings). Returns the copy's path, or a null
// string with *error.
QString keepCopy(const QString &path, Error *error = nullptr,
                 const QDateTime &now = QDateTime::currentDateTime());

// A damaged file of Kelvora's that was set aside or copied, for the application to tell the user
// once: reported by whoever kept it, taken by the application when it can show it, and announced
// with DamagedFileKeptNotification (on the main thread's next turn) to an application running.
struct Kept {
    QString file; // the damaged file's path
    QString copy; // where its contents are kept
};
void report(const Kept &kept);
QList<Kept> takeReports();

} // namespace DamagedFile

} // namespace platform
