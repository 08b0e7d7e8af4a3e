#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace shell {

// How a pane stack moves to show a path: which items to pop, which folders to push, and where a
// path that does not exist falls back to. plan() is a pure function of its arguments.
namespace NavigationPlanner {

enum class PathKind { Missing, Folder, File };
using Probe = std::function<PathKind(const QString &path)>;

struct Plan {
    enum class Target { Refused, Folder, File };
    Target target = Target::Refused;
    QString path;       // what is opened (the requested path or the ancestor it fell back to)
    int pops = 0;       // folder: items to pop from the primary pane, top first
    QStringList pushes; // folder: folder paths to push, in order
};

// stackPaths: the primary pane's item paths, bottom first. target: an absolute path. The target
// must lie in localRoot (by components); a missing target falls back to its nearest existing
// ancestor below or at the local root. Folders: pops go until the top item is the target or one of
// its ancestors, then one folder is pushed per component from there down to the target (from the
// local root when the stack empties).
Plan plan(const QStringList &stackPaths, const QString &target, const QString &localRoot,
          const Probe &probe);

// The kind of what stands at path on disk.
PathKind probeFileSystem(const QString &path);

// target made absolute and clean with symbolic links resolved as far as it exists; when the
// result lies in the (resolved) local root it is spelled below localRoot as given, so that it
// compares with the paths on the stack. A target that resolves outside the root is returned in
// its resolved form (and refused by plan()).
QString resolveAgainstRoot(const QString &target, const QString &localRoot);

} // namespace NavigationPlanner

} // namespace shell
