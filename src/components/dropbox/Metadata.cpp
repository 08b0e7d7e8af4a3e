#include "components/dropbox/Metadata.h"

#include "components/dropbox/RequestError.h"

#include <QJsonValue>

namespace dropbox {

namespace {

bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// An absolute server path whose components are all plain names.
bool isPlainPath(const QString &path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QStringList components = path.mid(1).split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (!isPlainName(component)) {
            return false;
        }
    }
    return true;
}

QDateTime parseDate(const QJsonValue &value) {
    if (!value.isString()) {
        return {};
    }
    QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid() || date.timeSpec() != Qt::UTC) {
        return {};
    }
    return date;
}

std::optional<Metadata> refuse(platform::Error *error, const QString &what) {
    platform::Error::assign(
        error, requestError(RequestErrorCode::MalformedReply,
                            QStringLiteral("Dropbox sent an entry with %1.").arg(what)));
    return std::nullopt;
}

} // namespace

std::optional<Metadata> Metadata::fromJson(const QJsonObject &object, platform::Error *error) {
    Metadata entry;
    const QString tag = object.value(QLatin1String(".tag")).toString();
    if (tag == QLatin1String("file")) {
        entry.kind = Kind::File;
    } else if (tag == QLatin1String("folder")) {
        entry.kind = Kind::Folder;
    } else if (tag == QLatin1String("deleted")) {
        entry.kind = Kind::Deleted;
    } else {
        return refuse(error, QStringLiteral("an unknown kind"));
    }

    entry.name = object.value(QLatin1String("name")).toString();
    entry.pathLower = object.value(QLatin1String("path_lower")).toString();
    entry.pathDisplay = object.value(QLatin1String("path_display")).toString();
    if (!isPlainName(entry.name)) {
        return refuse(error, QStringLiteral("an invalid name"));
    }
    if (!isPlainPath(entry.pathDisplay) || !isPlainPath(entry.pathLower)) {
        return refuse(error, QStringLiteral("an invalid path"));
    }
    if (entry.kind == Kind::Deleted) {
        return entry;
    }

    entry.id = object.value(QLatin1String("id")).toString();
    if (entry.id.isEmpty()) {
        return refuse(error, QStringLiteral("no identifier"));
    }
    if (entry.kind == Kind::Folder) {
        return entry;
    }

    entry.rev = object.value(QLatin1String("rev")).toString();
    entry.contentHash = object.value(QLatin1String("content_hash")).toString();
    entry.clientModified = parseDate(object.value(QLatin1String("client_modified")));
    entry.serverModified = parseDate(object.value(QLatin1String("server_modified")));
    entry.isDownloadable = object.value(QLatin1String("is_downloadable")).toBool(true);
    const QJsonValue size = object.value(QLatin1String("size"));
    if (entry.rev.isEmpty()) {
        return refuse(error, QStringLiteral("no revision"));
    }
    if (!entry.clientModified.isValid() || !entry.serverModified.isValid()) {
        return refuse(error, QStringLiteral("invalid dates"));
    }
    if (!size.isDouble() || size.toDouble() < 0 ||
        size.toDouble() != double(qint64(size.toDouble()))) {
        return refuse(error, QStringLiteral("an invalid size"));
    }
    entry.size = qint64(size.toDouble());
    return entry;
}

} // namespace dropbox
