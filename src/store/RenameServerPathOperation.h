#pragma once

#include "store/PathOperation.h"

// Gives a server item the letter case the local item was renamed to: a move on the server from
// the name its listing gave to the local name, with everything below it. The record then keeps
// the new name, and the folder's next pass compares the contents. A name taken there meanwhile,
// or an item gone, is left for that pass to see as it is.
class RenameServerPathOperation : public PathOperation {
    Q_OBJECT

public:
    // localPath: the local item, under its new name; entry: the server item, under its old one.
    RenameServerPathOperation(const QString &localPath, const dropbox::Metadata &entry);

protected:
    void main() override;

private:
    void renamed(const dropbox::Metadata &entry);
};
