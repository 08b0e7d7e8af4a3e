#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace dropbox {

// Dropbox's content hash, fed piece by piece: SHA-256 of every 4 MiB block, the binary digests
// concatenated, SHA-256 of that, as 64 lower-case hex digits.
class ContentHash {
public:
    static constexpr qint64 BlockSize = 4 * 1024 * 1024;

    void addData(QByteArrayView data);
    QString result(); // ends the hashing
    void reset();

    static QString ofData(QByteArrayView data);
    // A null string when the file cannot be read (error says why).
    static QString ofFile(const QString &path, platform::Error *error = nullptr);

private:
    QCryptographicHash m_block{QCryptographicHash::Sha256};
    QCryptographicHash m_overall{QCryptographicHash::Sha256};
    qint64 m_blockFill = 0;
};

} // namespace dropbox
