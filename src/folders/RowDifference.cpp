#include "folders/RowDifference.h"

#include <QSet>

RowDifference RowDifference::between(const QStringList &oldKeys, const QStringList &newKeys) {
    const QSet<QString> inOld(oldKeys.cbegin(), oldKeys.cend());
    const QSet<QString> inNew(newKeys.cbegin(), newKeys.cend());
    QSet<QString> movedAhead;
    RowDifference difference;
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype shift = 0;
    while (i < oldKeys.size() && j < newKeys.size()) {
        const QString &oldKey = oldKeys[i];
        const QString &newKey = newKeys[j];
        if (oldKey == newKey && !movedAhead.contains(oldKey)) {
            ++i;
            ++j;
        } else if (!inOld.contains(newKey)) {
            difference.insertions.append(shift + i);
            ++j;
            ++shift;
        } else if (!inNew.contains(oldKey) || movedAhead.contains(oldKey)) {
            difference.deletions.append(i);
            ++i;
            --shift;
        } else {
            // The new row exists further down the old list: insert it here and drop its old row
            // when the walk reaches it.
            movedAhead.insert(newKey);
            difference.insertions.append(shift + i);
            ++j;
            ++shift;
        }
    }
    for (; i < oldKeys.size(); ++i) {
        difference.deletions.append(i);
        --shift;
    }
    for (; j < newKeys.size(); ++j) {
        difference.insertions.append(shift + i);
        ++shift;
    }
    return difference;
}
