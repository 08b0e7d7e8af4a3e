#include "editor/DocumentFiles.h"

#include "platform/SafeFileWrite.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/TextEncoder.h"

#include <QDir>
#include <QFileInfo>

namespace DocumentFiles {

bool writeInPlace(const QString &path, const QByteArray &bytes, bool *created,
                  platform::Error *error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    const bool existed = info.exists() || info.isSymLink();
    *created = !existed;
    return existed ? platform::SafeFileWrite::replace(path, bytes, error)
                   : platform::SafeFileWrite::create(path, bytes, error);
}

QString writeRecoveryCopy(const QString &originalPath, const QString &text,
                          platform::Error *error) {
    QByteArray bytes = TextEncoder::encode(text, StringAdditions::TextEncoding::UTF8, false);
    // Only a broken surrogate keeps a text out of UTF-8: a stand-in for it beats losing the rest.
    if (bytes.isNull())
        bytes = text.toUtf8();
    const QString name = QFileInfo(originalPath).fileName();
    const QString beside = QFileInfo(originalPath).absolutePath();
    const QString documents = FileManagerAdditions::documentDirectory();
    for (const QString &folder : {beside, documents}) {
        if (folder.isEmpty())
            continue;
        const QString copyPath = FileManagerAdditions::conflictPathForPath(
            folder + QLatin1Char('/') + name, true, error);
        bool created = false;
        if (!copyPath.isNull() && writeInPlace(copyPath, bytes, &created, error))
            return copyPath;
    }
    return QString();
}

} // namespace DocumentFiles
