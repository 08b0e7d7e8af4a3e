#include "store/PathController.h"

#include "platform/NotificationCenter.h"
#include "shell/support/StringAdditions.h"

#include <QTimer>

namespace {

PathController::TestHooks &testHooks() {
    static PathController::TestHooks hooks;
    return hooks;
}

} // namespace

void PathController::setTestHooks(TestHooks hooks) {
    testHooks() = std::move(hooks);
}

void PathController::enqueuePathChangedNotification(const QString &localPath,
                                                    const QString &changeType) {
    Q_ASSERT_X(changeType != MovedPathsKey, "PathController::enqueuePathChangedNotification",
               "moves are reported as tables");
    if (changeType == MovedPathsKey || localPath.isEmpty()) {
        return;
    }
    addPendingEntry(changeType, localPath);
}

void PathController::enqueuePathChangedNotification(const QVariantMap &move,
                                                    const QString &changeType) {
    Q_ASSERT_X(changeType == MovedPathsKey, "PathController::enqueuePathChangedNotification",
               "only moves are reported as tables");
    if (changeType != MovedPathsKey) {
        return;
    }
    addPendingEntry(changeType, move);
    if (testHooks().atMove) {
        testHooks().atMove(move.value(FromPathKey).toString(), move.value(ToPathKey).toString());
    }
}

QString PathController::movedPathOf(const QString &path) const {
    QString now = path;
    bool moved = false;
    // In the order they were made: an item may have moved twice, or with its folder.
    for (const QVariant &entry : m_pendingMoves) {
        const QVariantMap move = entry.toMap();
        const QString after = StringAdditions::pathAfterMove(
            now, move.value(FromPathKey).toString(), move.value(ToPathKey).toString());
        if (!after.isNull()) {
            now = after;
            moved = true;
        }
    }
    return moved ? now : QString();
}

void PathController::addPendingEntry(const QString &key, const QVariant &entry) {
    if (!m_hasPendingChanges) {
        m_hasPendingChanges = true;
        schedulePendingPost();
    }
    QString identity = key + QLatin1Char('\n');
    if (key == MovedPathsKey) {
        const QVariantMap move = entry.toMap();
        identity += move.value(FromPathKey).toString() + QLatin1Char('\0') +
                    move.value(ToPathKey).toString();
    } else {
        identity += entry.toString();
    }
    if (m_pendingEntryKeys.contains(identity)) {
        return;
    }
    m_pendingEntryKeys.insert(identity);
    if (key == MovedPathsKey) {
        m_pendingMoves.append(entry);
    } else {
        m_pendingPaths[key].append(entry.toString());
    }
}

void PathController::schedulePendingPost() {
    if (m_postScheduled) {
        return;
    }
    m_postScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_postScheduled = false;
        // A direct post may have sent everything already; an empty report helps no one.
        if (m_hasPendingChanges) {
            postQueuedPathChangedNotifications();
        }
    });
}

void PathController::postQueuedPathChangedNotifications() {
    QVariantMap userInfo;
    for (auto it = m_pendingPaths.cbegin(); it != m_pendingPaths.cend(); ++it) {
        userInfo.insert(it.key(), it.value());
    }
    if (!m_pendingMoves.isEmpty()) {
        userInfo.insert(MovedPathsKey, m_pendingMoves);
    }
    m_hasPendingChanges = false;
    m_pendingPaths.clear();
    m_pendingMoves.clear();
    m_pendingEntryKeys.clear();
    platform::NotificationCenter::defaultCenter().post(PathsChangedNotification, this, userInfo);
}
