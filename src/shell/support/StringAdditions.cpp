#include "shell/support/StringAdditions.h"

#include <QDir>

namespace StringAdditions {

QString normalizedDropboxPath(const QString &path) {
    return path.toLower().normalized(QString::NormalizationForm_C);
}

bool isEqualToDropboxPath(const QString &path, const QString &other) {
    return normalizedDropboxPath(path) == normalizedDropboxPath(other);
}

namespace {

struct SplitPath {
    bool absolute = false;
    QStringList components;
};

SplitPath splitPath(const QString &path) {
    SplitPath split;
    split.absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            if (!split.components.isEmpty() && split.components.last() != QLatin1String("..")) {
                split.components.removeLast();
            } else if (!split.absolute) {
                split.components.append(part);
            }
            continue;
        }
        split.components.append(part);
    }
    return split;
}

bool componentsMatch(const QString &a, const QString &b, PathMatch match) {
    return match == PathMatch::Exact ? a == b : isEqualToDropboxPath(a, b);
}

// The number of leading components of path that folder covers, or -1 when path is not at or below
// folder.
qsizetype coveredComponents(const SplitPath &path, const SplitPath &folder, PathMatch match) {
    if (path.absolute != folder.absolute || folder.components.size() > path.components.size()) {
        return -1;
    }
    for (qsizetype i = 0; i < folder.components.size(); ++i) {
        if (!componentsMatch(path.components.at(i), folder.components.at(i), match)) {
            return -1;
        }
    }
    return folder.components.size();
}

qsizetype coveredComponents(const QString &path, const QString &folder, PathMatch match,
                            SplitPath *splitOfPath = nullptr) {
    if (path.isEmpty() || folder.isEmpty()) {
        return -1;
    }
    const SplitPath split = splitPath(path);
    if (splitOfPath) {
        *splitOfPath = split;
    }
    return coveredComponents(split, splitPath(folder), match);
}

} // namespace

QStringList pathComponents(const QString &path) {
    return splitPath(path).components;
}

bool isPathEqualOrInsideFolder(const QString &path, const QString &folder, PathMatch match) {
    return coveredComponents(path, folder, match) >= 0;
}

bool isPathInsideFolder(const QString &path, const QString &folder, PathMatch match) {
    SplitPath split;
    const qsizetype covered = coveredComponents(path, folder, match, &split);
    return covered >= 0 && covered < split.components.size();
}

QString pathTailBelowFolder(const QString &path, const QString &folder, PathMatch match) {
    SplitPath split;
    const qsizetype covered = coveredComponents(path, folder, match, &split);
    if (covered < 0) {
        return QString();
    }
    return QLatin1Char('/') + split.components.mid(covered).join(QLatin1Char('/'));
}

QString pathAfterMove(const QString &path, const QString &from, const QString &to) {
    if (path.isEmpty() || from.isEmpty() || to.isEmpty())
        return QString();
    if (path == from)
        return to;
    if (!isPathInsideFolder(path, from))
        return QString();
    return QDir::cleanPath(to + pathTailBelowFolder(path, from));
}

} // namespace StringAdditions
