#include "platform/ui/documents/ContentTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace ContentTypes {

namespace {

const QString PlainText = QStringLiteral("public.plain-text");
const QString Utf8PlainText = QStringLiteral("public.utf8-plain-text");
const QString Text = QStringLiteral("public.text");
const QString Item = QStringLiteral("public.item");
const QString Data = QStringLiteral("public.data");

// A type declared by an application for its own extension: "com.maker.app.ext".
QString declaredExtension(const QString &contentType) {
    if (contentType.startsWith(QLatin1String("public.")) || contentType.count(QLatin1Char('.')) < 2)
        return QString();
    return contentType.section(QLatin1Char('.'), -1);
}

} // namespace

bool fileConformsToType(const QString &path, const QString &contentType) {
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    if (contentType == Item || contentType == Data)
        return true;
    const QString extension = declaredExtension(contentType);
    if (!extension.isEmpty())
        return info.suffix().compare(extension, Qt::CaseInsensitive) == 0;
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    if (contentType == PlainText || contentType == Utf8PlainText)
        return mime.inherits(QStringLiteral("text/plain"));
    if (contentType == Text)
        return mime.inherits(QStringLiteral("text/plain")) ||
               mime.name().startsWith(QLatin1String("text/"));
    return false;
}

bool fileConformsToAnyType(const QString &path, const QStringList &contentTypes) {
    for (const QString &type : contentTypes) {
        if (fileConformsToType(path, type))
            return true;
    }
    return false;
}

QStringList namePatternsForTypes(const QStringList &contentTypes) {
    QStringList patterns;
    const auto add = [&patterns](const QString &pattern) {
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    };
    for (const QString &type : contentTypes) {
        const QString extension = declaredExtension(type);
        if (!extension.isEmpty()) {
            add(QStringLiteral("*.") + extension);
            continue;
        }
        if (type == PlainText || type == Utf8PlainText || type == Text) {
            for (const QString &pattern :
                 {QStringLiteral("*.txt"), QStringLiteral("*.text"), QStringLiteral("*.md"),
                  QStringLiteral("*.markdown"), QStringLiteral("*.ft"), QStringLiteral("*.css"),
                  QStringLiteral("*.html"), QStringLiteral("*.xml")})
                add(pattern);
        }
        if (type == Item || type == Data)
            add(QStringLiteral("*"));
    }
    return patterns;
}

} // namespace ContentTypes
