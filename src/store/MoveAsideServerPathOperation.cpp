#include "store/MoveAsideServerPathOperation.h"

#include "components/dropbox/RouteError.h"
#include "components/dropbox/UserClient.h"
#include "shell/support/Logger.h"

#include <QFileInfo>

MoveAsideServerPathOperation::MoveAsideServerPathOperation(const QString &localPath,
                                                           const dropbox::Metadata &entry)
    : PathOperation(localPath, std::nullopt) {
    setServerPath(entry.pathDisplay);
    m_createShadowMetadataOnFinish = false;
}

void MoveAsideServerPathOperation::main() {
    dropbox::UserClient *dropbox = clientToStart();
    if (dropbox == nullptr) {
        return;
    }
    const QString from = serverPath();
    const QString to =
        from.left(from.lastIndexOf(QLatin1Char('/')) + 1) + QFileInfo(localPath()).fileName();
    // Should the name be taken there after all, the server picks the next free one.
    dropbox->moveItem(
        from, to, true, this, [this, from](const dropbox::Reply<dropbox::Metadata> &reply) {
            if (isStale()) {
                finishWith();
            } else if (reply.result) {
                requestCleanupPass(); // it comes down under its new name
                finishWith();
            } else if (reply.routeError) {
                // Gone or changed meanwhile: the next pass sees it as it is.
                KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Could not move %1 aside: %2")
                                                   .arg(from, reply.routeError->tagPath()));
                finishWith();
            } else {
                retryWithDBError(reply.requestError);
            }
        });
}
