#include "components/dropbox/ContentHash.h"

#include "platform/CocoaErrors.h"

#include <QFile>

namespace dropbox {

void ContentHash::addData(QByteArrayView data) {
    while (!data.isEmpty()) {
        const qint64 take = qMin<qint64>(data.size(), BlockSize - m_blockFill);
        m_block.addData(data.first(take));
        m_blockFill += take;
        data = data.sliced(take);
        if (m_blockFill == BlockSize) {
            m_overall.addData(m_block.result());
            m_block.reset();
            m_blockFill = 0;
        }
    }
}

QString ContentHash::result() {
    if (m_blockFill > 0) {
        m_overall.addData(m_block.result());
        m_block.reset();
        m_blockFill = 0;
    }
    return QString::fromLatin1(m_overall.result().toHex());
}

void ContentHash::reset() {
    m_block.reset();
    m_overall.reset();
    m_blockFill = 0;
}

QString ContentHash::ofData(QByteArrayView data) {
    ContentHash hash;
    hash.addData(data);
    return hash.result();
}

QString ContentHash::ofFile(const QString &path, platform::Error *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::Error::assign(error, platform::Error(platform::CocoaErrorDomain,
                                                       platform::FileReadNoSuchFileError,
                                                       file.errorString()));
        return {};
    }
    ContentHash hash;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            platform::Error::assign(error, platform::Error(platform::CocoaErrorDomain,
                                                           platform::FileReadUnknownError,
                                                           file.errorString()));
            return {};
        }
        if (got == 0) {
            break;
        }
        hash.addData(QByteArrayView(chunk.constData(), got));
    }
    return hash.result();
}

} // namespace dropbox
