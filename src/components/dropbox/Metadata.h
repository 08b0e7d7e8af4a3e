#pragma once

#include "platform/Error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace dropbox {

// One entry of the server: a file, a folder or a deleted item, as the file routes describe it.
struct Metadata {
    enum class Kind { File, Folder, Deleted };

    Kind kind = Kind::File;
    QString name;
    QString pathLower;
    QString pathDisplay;
    QString id;               // files and folders
    QString rev;              // files
    QString contentHash;      // files; empty when the server sent none
    QDateTime clientModified; // files, UTC
    QDateTime serverModified; // files, UTC
    qint64 size = 0;          // files
    bool isDownloadable = true;

    bool isFile() const { return kind == Kind::File; }
    bool isFolder() const { return kind == Kind::Folder; }
    bool isDeleted() const { return kind == Kind::Deleted; }

    // Reads an entry and refuses one that a caller could not safely act on: an unknown kind, a
    // missing field, a name that is empty, "." or ".." or holds a slash, a path whose components
    // are not plain names, or a file without valid dates and size.
    static std::optional<Metadata> fromJson(const QJsonObject &object,
                                            platform::Error *error = nullptr);
};

} // namespace dropbox
