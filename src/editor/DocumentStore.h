#pragma once

#include "shell/support/PathChangeKeys.h"

#include <QString>

namespace editor {

// What the editor asks of the document store after it has written a local document.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;
    // Adds the path to the next change report under changeType (CreatedPathsKey or
    // ModifiedPathsKey).
    virtual void enqueuePathChangedNotification(const QString &path, const QString &changeType) = 0;
    virtual bool syncAutomatically() const = 0;
    virtual void enqueueFolderSyncPathOperationRequest(const QString &folder) = 0;
    // Where the store has just moved the document at path (the sync followed a rename made
    // elsewhere), before its report of the move has reached the editor; a null string when it
    // has not moved it. A store that moves nothing answers null.
    virtual QString movedPath(const QString &path) const {
        Q_UNUSED(path);
        return QString();
    }
};

} // namespace editor
