#pragma once

#include "store/PathOperation.h"

// Gives a server entry that cannot be synced under its name (another entry of its folder has a
// name that differs only in case or Unicode normalisation, and keeps it) a conflict name on the
// server. The entry is addressed by the path its listing gave; the folder's next pass brings it
// down under its new name. Nothing local is touched and no record is written.
class MoveAsideServerPathOperation : public PathOperation {
    Q_OBJECT

public:
    // localPath: where the entry will stand here under its new name, a free conflict name.
    MoveAsideServerPathOperation(const QString &localPath, const dropbox::Metadata &entry);

protected:
    void main() override;
};
