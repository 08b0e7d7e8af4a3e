#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One entry of a folder: its folder as it was handed to the reader, its name in precomposed form
// (NFC, for display and comparison) and the raw on-disk name, which is what opens, moves and
// removes it. Two models are equal when their names are.
//
// A name is bytes to the file system. One that is not valid UTF-8 (written on a system in another
// encoding) decodes with replacement characters, to a name that may be another entry's, or
// none: such an entry keeps its bytes (encodedPath), is told apart by identity(), and its path()
// is never used to reach it (isPathText()).
class PathModel {
public:
    // isListedAsRegularFile: the folder's listing gave the entry's type as a regular file.
    // encodedPath: the path as the file system holds it, when it is not parent and rawName encoded.
    PathModel(const QString &parent, const QString &rawName, bool isDirectory,
              bool isListedAsRegularFile = false, const QByteArray &encodedPath = {});

    const QString &parent() const { return m_parent; }
    // The precomposed name.
    const QString &name() const { return m_name; }
    // The name exactly as the file system holds it.
    const QString &rawName() const { return m_rawName; }
    // The on-disk path: parent joined with the raw name.
    const QString &path() const { return m_path; }
    // The path, and the name, as the file system holds them.
    const QByteArray &encodedPath() const { return m_encodedPath; }
    QByteArray encodedName() const;
    // The encoded path of the entry name in the folder encodedFolder, joined as path() joins.
    static QByteArray joinedPath(const QByteArray &encodedFolder, const QByteArray &encodedName);
    // Whether path() names this entry: false when its name, or a folder's on the way, is not
    // valid UTF-8.
    bool isPathText() const { return m_isPathText; }
    // What tells this entry from every other: path() where it is text, else a form of its bytes
    // that no path has.
    QString identity() const;
    bool isDirectory() const { return m_isDirectory; }
    // Whether the folder's listing said the entry is a regular file: not a link, pipe, device or
    // socket (false also where the file system does not say).
    bool isListedAsRegularFile() const { return m_isListedAsRegularFile; }

    // The modification time in whole seconds, read on first use without following a symbolic
    // link; none when the entry cannot be read.
    std::optional<QDateTime> modified() const;
    // Reads the entry's status now; false when it cannot be read (the date stays unset).
    bool lstat() const;

    bool operator==(const PathModel &other) const { return m_name == other.m_name; }

    // The kept entries of a folder in directory order: every folder, and files whose lower-cased
    // extension is one of types. None when the folder cannot be opened.
    static std::optional<QList<std::shared_ptr<PathModel>>>
    pathModelContentsOfDirectory(const QString &folder, bool prefetchAttributes,
                                 const QSet<QString> &types);

    // A kept entry of a folder as the listing gives it, before a model is made of it.
    struct ListedEntry {
        const char *encodedName; // the name as the file system holds it, ended by a NUL
        const QString &rawName;  // the same name decoded
        bool isDirectory;
        bool isListedAsRegularFile;
    };
    // Calls visit with each kept entry of a folder (see pathModelContentsOfDirectory) in
    // directory order; false when the folder cannot be opened. The folder is opened by its bytes,
    // encodedFolder (those of folder when none are given).
    static bool forEachKeptEntry(const QString &folder, const QSet<QString> &types,
                                 const std::function<void(const ListedEntry &)> &visit,
                                 const QByteArray &encodedFolder = {});
    // Every entry of a folder in directory order, whatever its type or name; false when the
    // folder cannot be opened.
    static bool forEachEntry(const QString &folder,
                             const std::function<void(const ListedEntry &)> &visit,
                             const QByteArray &encodedFolder = {});
    // The entries of a folder whose names are not text (see isPathText()), in directory order;
    // the folder's own path is taken to be text.
    static QList<PathModel> entriesWithoutTextNames(const QString &folder);

private:
    QString m_parent;
    QString m_name;
    QString m_rawName;
    QString m_path;
    QByteArray m_encodedPath;
    bool m_isPathText;
    bool m_isDirectory;
    bool m_isListedAsRegularFile;
    mutable bool m_statRead = false;
    mutable std::optional<QDateTime> m_modified;
};

using PathModelPtr = std::shared_ptr<PathModel>;
using PathModelList = QList<PathModelPtr>;
