#pragma once

#include "store/PathOperation.h"

// Removes locally what was deleted on the server, as far as it has not changed since its last
// sync; what stays is uploaded again by the folder's cleanup pass.
class DeleteLocalPathOperation : public PathOperation {
    Q_OBJECT

public:
    DeleteLocalPathOperation(const QString &localPath,
                             const std::optional<dropbox::Metadata> &entry = std::nullopt);

protected:
    void main() override;
};
