#pragma once

#include "store/PathOperation.h"

// Deletes on the server an item that was deleted locally, and forgets its record.
class DeletePathOperation : public PathOperation {
    Q_OBJECT

public:
    DeletePathOperation(const QString &localPath, const std::optional<dropbox::Metadata> &entry);

protected:
    void main() override;

private:
    void deletedMethod();
};
