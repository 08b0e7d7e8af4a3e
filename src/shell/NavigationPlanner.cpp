#include "shell/NavigationPlanner.h"

#include "shell/support/StringAdditions.h"

#include <QDir>
#include <QFileInfo>

namespace shell::NavigationPlanner {

namespace {

using StringAdditions::isPathEqualOrInsideFolder;
using StringAdditions::isPathInsideFolder;

QString parentOf(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString joined(const QString &folder, const QString &name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

Plan plan(const QStringList &stackPaths, const QString &target, const QString &localRoot,
          const Probe &probe) {
    Plan result;
    if (target.isEmpty() || localRoot.isEmpty() || !QDir::isAbsolutePath(target) ||
        !QDir::isAbsolutePath(localRoot))
        return result;
    const QString root = QDir::cleanPath(localRoot);
    QString path = QDir::cleanPath(target);
    if (!isPathEqualOrInsideFolder(path, root))
        return result;

    PathKind kind = probe(path);
    while (kind == PathKind::Missing) {
        if (!isPathInsideFolder(path, root))
            return result;
        path = parentOf(path);
        kind = probe(path);
    }
    result.path = path;
    if (kind == PathKind::File) {
        result.target = Plan::Target::File;
        return result;
    }

    result.target = Plan::Target::Folder;
    QStringList stack = stackPaths;
    while (!stack.isEmpty() && !isPathEqualOrInsideFolder(path, QDir::cleanPath(stack.last()))) {
        stack.removeLast();
        ++result.pops;
    }
    QString running = stack.isEmpty() ? parentOf(root) : QDir::cleanPath(stack.last());
    const QString tail = StringAdditions::pathTailBelowFolder(path, running);
    const QStringList components = tail.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        running = joined(running, component);
        result.pushes.append(running);
    }
    return result;
}

PathKind probeFileSystem(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return PathKind::Missing;
    return info.isDir() ? PathKind::Folder : PathKind::File;
}

QString resolveAgainstRoot(const QString &target, const QString &localRoot) {
    const QString cleanTarget = QDir::cleanPath(
        QDir::isAbsolutePath(target) ? target : QDir::current().absoluteFilePath(target));
    const QString cleanRoot = QDir::cleanPath(localRoot);

    // Resolve the part that exists, keep the rest as written.
    QString existing = cleanTarget;
    QStringList rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(existing.mid(existing.lastIndexOf(QLatin1Char('/')) + 1));
        existing = parentOf(existing);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    for (const QString &component : rest)
        resolved = joined(resolved, component);

    QString resolvedRoot = QFileInfo(cleanRoot).canonicalFilePath();
    if (resolvedRoot.isEmpty())
        resolvedRoot = cleanRoot;
    const QString tail = StringAdditions::pathTailBelowFolder(resolved, resolvedRoot);
    if (tail.isNull())
        return resolved;
    return tail == QLatin1String("/") ? cleanRoot : QDir::cleanPath(cleanRoot + tail);
}

} // namespace shell::NavigationPlanner
