#pragma once

#include "platform/CloudKeyValueStore.h"
#include "platform/DefaultsValueCoding.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QVariantMap>

// The settings mirror's file as another program sees it: the mirror of another machine, which
// reads it and writes it whole, then renames it into place.
namespace MirrorFile {

inline QJsonObject read() {
    QFile file(platform::CloudKeyValueStore::shared().filePath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// Stores each of changed and takes each of removed out of the file; false when it could not be
// written.
inline bool write(const QVariantMap &changed, const QStringList &removed = {}) {
    QJsonObject values = read();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        values.insert(it.key(), platform::DefaultsValueCoding::encode(it.value()));
    for (const QString &key : removed)
        values.remove(key);
    QSaveFile file(platform::CloudKeyValueStore::shared().filePath());
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(values).toJson()) > 0 &&
           file.commit();
}

} // namespace MirrorFile
