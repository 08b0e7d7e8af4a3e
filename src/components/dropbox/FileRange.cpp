#include "components/dropbox/FileRange.h"

namespace dropbox {

FileRange::FileRange(const QString &path, qint64 offset, qint64 length, QObject *parent)
    : QIODevice(parent)
    , m_file(path)
    , m_offset(offset)
    , m_length(length) {}

bool FileRange::open(OpenMode mode) {
    if ((mode & ~Unbuffered) != ReadOnly) {
        setErrorString(QStringLiteral("A file range can only be read."));
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        setErrorString(m_file.errorString());
        return false;
    }
    if (m_offset < 0 || m_length < 0 || m_file.size() < m_offset + m_length ||
        !m_file.seek(m_offset)) {
        m_file.close();
        setErrorString(QStringLiteral("The file is shorter than the part to be sent."));
        return false;
    }
    return QIODevice::open(mode);
}

void FileRange::close() {
    QIODevice::close();
    m_file.close();
}

bool FileRange::seek(qint64 position) {
    if (position < 0 || position > m_length || !m_file.seek(m_offset + position)) {
        return false;
    }
    return QIODevice::seek(position);
}

qint64 FileRange::readData(char *data, qint64 maximum) {
    const qint64 left = m_length - (m_file.pos() - m_offset);
    if (left <= 0) {
        return 0;
    }
    return m_file.read(data, qMin(maximum, left));
}

} // namespace dropbox
