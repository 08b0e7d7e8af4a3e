#pragma once

#include <QSet>
#include <QString>

// Which names the sync keeps, and so which entries the folder list shows. The rules stand apart
// from the rest of the store, so that listing or searching a folder needs nothing more.
namespace SyncedNames {

// The extension of a name as it is written: the text after its last dot; empty when there is no
// dot, or when the only dot starts the name (".profile" has none).
QString writtenExtensionOfName(const QString &name);
// The extension by which a name is synced: the written extension in lower case.
QString extensionOfName(const QString &name);

// Whether name is a temporary file of the sync or of a safe write (a download in progress, or
// one left by a run that was killed): never a document, never synced.
bool isTemporaryName(const QString &name);

// Whether a name is synced at all: folders always, files when their extension is one of types;
// never a temporary file of the sync.
bool isSyncedName(const QString &name, bool isFolder, const QSet<QString> &types);

} // namespace SyncedNames
