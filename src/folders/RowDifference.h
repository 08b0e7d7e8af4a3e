#pragma once

#include <QList>
#include <QString>

// The row changes that turn one list of rows into another, matched by key: rows of the old list
// to delete (old indexes, ascending) and rows of the new list to insert (their new indexes,
// ascending). Removing the deletions and then inserting the insertions in order gives the new
// list; every other row is kept.
struct RowDifference {
    QList<qsizetype> deletions;
    QList<qsizetype> insertions;

    // Keys must be unique within each list.
    static RowDifference between(const QStringList &oldKeys, const QStringList &newKeys);

    // Applies the steps to a copy of old, taking inserted rows from fresh.
    template <typename T>
    QList<T> applied(const QList<T> &old, const QList<T> &fresh) const {
        QList<T> rows = old;
        for (auto it = deletions.crbegin(); it != deletions.crend(); ++it)
            rows.removeAt(*it);
        for (qsizetype row : insertions)
            rows.insert(row, fresh[row]);
        return rows;
    }
};
