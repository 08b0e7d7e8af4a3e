#pragma once

#include "folders/PathModel.h"

#include <QDateTime>

#include <functional>
#include <optional>

// The order of a folder list. Each entry gets one key before sorting (name, folder flag and one
// date), so the comparison is a strict weak ordering whatever the dates are.
namespace FolderSort {

enum SortBy { NameAscending = 0, NameDescending = 1, DateAscending = 2, DateDescending = 3 };
enum SortFolders { FoldersFirst = 0, FoldersLast = 1, FoldersMixed = 2 };

struct Key {
    QString name;
    // The name as it compares: case folded, each run of digits in a form that orders by value.
    QString nameKey;
    bool isDirectory = false;
    // The shadow record's client date when the entry has a record with one, else the entry's
    // file date in whole seconds; none when neither can be read.
    std::optional<QDateTime> date;
};

// Looks up an entry's recorded client modification date (none without a record).
using RecordedDate = std::function<std::optional<QDateTime>(const PathModel &)>;

// The comparable form of a name (digit runs by value, case ignored).
QString nameKeyFor(const QString &name);

Key keyFor(const PathModel &entry, qint64 sortBy, const RecordedDate &recordedDate);

// Negative, zero or positive as a sorts before, with or after b. Entries without a date sort
// after every dated entry, in both date orders.
int compare(const Key &a, const Key &b, qint64 sortBy, qint64 sortFolders);

// Sorts entries in place (stable: equal keys keep the listing's order).
void sort(PathModelList &entries, qint64 sortBy, qint64 sortFolders,
          const RecordedDate &recordedDate);

} // namespace FolderSort
