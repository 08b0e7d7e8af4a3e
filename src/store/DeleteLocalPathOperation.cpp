#include "store/DeleteLocalPathOperation.h"

DeleteLocalPathOperation::DeleteLocalPathOperation(const QString &localPath,
                                                   const std::optional<dropbox::Metadata> &entry)
    : PathOperation(localPath, entry) {}

void DeleteLocalPathOperation::main() {
    deleteLocalPath();
}
