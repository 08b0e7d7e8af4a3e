#pragma once

#include <QDate>
#include <QSet>
#include <QString>

// Copying set algebra and the free-name generator for conflict copies and new items.
namespace SetAdditions {

// The members of set that are not in other; set itself is not changed.
template <typename T>
QSet<T> setMinusSet(const QSet<T> &set, const QSet<T> &other) {
    QSet<T> result = set;
    result.subtract(other);
    return result;
}

// The members of set that are also in other.
template <typename T>
QSet<T> setIntersectingSet(const QSet<T> &set, const QSet<T> &other) {
    QSet<T> result = set;
    result.intersect(other);
    return result;
}

// What goes into the " (<device>'s conflicted copy <date>)" part of a conflict-copy name.
struct ConflictMessage {
    QString deviceName;
    QDate date;

    // This machine's name and today's date.
    static ConflictMessage current();
};

// The device name made safe for a file name: "/" becomes "-", control characters (NUL among them)
// are dropped, and so are leading dots.
QString neutralizedDeviceName(const QString &deviceName);

// stem followed by suffix, the stem shortened by whole code points where the two would be longer
// than a file name may be (255 UTF-8 bytes).
QString nameFitting(const QString &stem, const QString &suffix);

// A name for `name` that is free in a folder whose entries, in normalised form, are
// normalizedNames: the stem, the conflict message when includeMessage is set, " 1", " 2", ...
// while the name is taken, then the extension. A leading dot starts no extension (".profile" has
// none). When a candidate would be longer than a file name may be (255 UTF-8 bytes), the stem is
// shortened to fit.
QString conflictNameForNameInNormalizedSet(const QSet<QString> &normalizedNames,
                                           const QString &name, bool includeMessage);

// The same with the message given (the device name is neutralised here); nullptr for none.
QString conflictNameForNameInNormalizedSet(const QSet<QString> &normalizedNames,
                                           const QString &name, const ConflictMessage *message);

} // namespace SetAdditions
