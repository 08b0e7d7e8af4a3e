#include "store/SyncedNames.h"

#include "platform/SafeFileWrite.h"

#include <QRegularExpression>

namespace SyncedNames {

QString writtenExtensionOfName(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString extensionOfName(const QString &name) {
    return writtenExtensionOfName(name).toLower();
}

bool isTemporaryName(const QString &name) {
    // Every temporary name starts with a dot; the test below runs for each entry of a listing.
    if (!name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    // Older runs and the Dropbox client's own partial files left these names too.
    static const QRegularExpression leftovers(
        QStringLiteral("^(\\.(\\.kelvora-write-[0-9a-f]{16}|.+\\.[0-9a-z]+\\.kelvora-download)"
                       "\\.[A-Za-z0-9]{6}\\.part|\\..+\\.[0-9a-z]+\\.kelvora-download)$"));
    return platform::SafeFileWrite::isTemporaryName(name) || leftovers.match(name).hasMatch();
}

bool isSyncedName(const QString &name, bool isFolder, const QSet<QString> &types) {
    if (isTemporaryName(name)) {
        return false;
    }
    return isFolder || types.contains(extensionOfName(name));
}

} // namespace SyncedNames
