#include "folders/FolderSort.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace FolderSort {

namespace {

const QCollator &nameCollator() {
    // Locale-aware order of the name keys; digits and case are already taken care of in the keys
    // (not every collation back end offers a numeric mode).
    thread_local QCollator collator;
    return collator;
}

bool isDateSort(qint64 sortBy) {
    return sortBy == DateAscending || sortBy == DateDescending;
}

int compareDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b,
                 bool newestFirst) {
    if (!a || !b)
        return int(!a) - int(!b); // undated entries last
    if (*a == *b)
        return 0;
    const bool aEarlier = *a < *b;
    return (aEarlier != newestFirst) ? -1 : 1;
}

} // namespace

QString nameKeyFor(const QString &name) {
    const QString folded = name.toCaseFolded().normalized(QString::NormalizationForm_C);
    QString key;
    key.reserve(folded.size() + 8);
    qsizetype i = 0;
    while (i < folded.size()) {
        if (!folded[i].isDigit() || folded[i].digitValue() < 0) {
            key.append(folded[i++]);
            continue;
        }
        qsizetype end = i;
        QString digits;
        while (end < folded.size() && folded[end].isDigit() && folded[end].digitValue() >= 0)
            digits.append(QChar('0' + folded[end++].digitValue()));
        const qsizetype significant = digits.indexOf(QRegularExpression(QStringLiteral("[^0]")));
        const QString value = significant < 0 ? QStringLiteral("0") : digits.mid(significant);
        // A longer number is a larger one; equal lengths compare digit by digit.
        key.append(QStringLiteral("%1").arg(value.size(), 4, 10, QLatin1Char('0')));
        key.append(value);
        i = end;
    }
    return key;
}

Key keyFor(const PathModel &entry, qint64 sortBy, const RecordedDate &recordedDate) {
    Key key{entry.name(), nameKeyFor(entry.name()), entry.isDirectory(), std::nullopt};
    if (isDateSort(sortBy)) {
        if (recordedDate)
            key.date = recordedDate(entry);
        if (!key.date)
            key.date = entry.modified();
    }
    return key;
}

int compare(const Key &a, const Key &b, qint64 sortBy, qint64 sortFolders) {
    if ((sortFolders == FoldersFirst || sortFolders == FoldersLast) &&
        a.isDirectory != b.isDirectory) {
        const bool aFirst = (sortFolders == FoldersFirst) == a.isDirectory;
        return aFirst ? -1 : 1;
    }
    if (isDateSort(sortBy))
        return compareDates(a.date, b.date, sortBy == DateDescending);
    const int byName = nameCollator().compare(a.nameKey, b.nameKey);
    return sortBy == NameDescending ? -byName : byName;
}

void sort(PathModelList &entries, qint64 sortBy, qint64 sortFolders,
          const RecordedDate &recordedDate) {
    QList<Key> keys;
    keys.reserve(entries.size());
    for (const PathModelPtr &entry : entries)
        keys.append(keyFor(*entry, sortBy, recordedDate));
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return compare(keys[a], keys[b], sortBy, sortFolders) < 0;
    });
    PathModelList sorted;
    sorted.reserve(entries.size());
    for (qsizetype index : order)
        sorted.append(entries[index]);
    entries = std::move(sorted);
}

} // namespace FolderSort
