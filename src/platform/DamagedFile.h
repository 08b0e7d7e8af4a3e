#pragma once

#include "platform/Error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {

// A file of Kelvora's own that can no longer be read (a damaged store or keychain) is never
// deleted and never written over: it is kept beside itself under a dated name, so that nothing in
// it is lost and a new file can take its place.
namespace DamagedFile {

// Renames path to "<path>.damaged-<yyyyMMdd-HHmmss>" (with " 2", " 3", ... when that is taken),
// and each companion path + suffix that exists (a database's journal) to the new name + suffix.
// Returns the new path of the file, or a null string with *error when it could not be moved.
QString setAside(const QString &path, const QStringList &companionSuffixes = {},
                 Error *error = nullptr, const QDateTime &now = QDateTime::currentDateTime());

} // namespace DamagedFile

} // namespace platform
