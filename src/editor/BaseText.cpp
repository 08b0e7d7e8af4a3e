#include "editor/BaseText.h"

#include "editor/DocumentSession.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"
#include "shell/support/Logger.h"

#include <QFile>
#include <QHashFunctions>

namespace editor {

namespace {

QByteArrayView bytesOf(const QString &text) {
    return QByteArrayView(reinterpret_cast<const char *>(text.constData()),
                          text.size() * qsizetype(sizeof(QChar)));
}

} // namespace

BaseText::~BaseText() {
    removeScratch();
}

// A check against a damaged file, not against an adversary: a fast 64-bit hash does, and a long
// text is hashed at every pass.
size_t BaseText::checksumOf(const QString &text) {
    const QByteArrayView bytes = bytesOf(text);
    return qHashBits(bytes.data(), size_t(bytes.size()), 0);
}

void BaseText::set(const QString &text) {
    const size_t checksum = checksumOf(text);
    if (m_set && text.size() == m_length && checksum == m_checksum)
        return;
    m_set = true;
    m_length = text.size();
    m_checksum = checksum;
    if (text.size() >= LongLength && writeScratch(text)) {
        m_inMemory.reset();
        return;
    }
    // Short, or no scratch file could take it: it stays in memory.
    m_inMemory = text;
    removeScratch();
}

bool BaseText::writeScratch(const QString &text) {
    if (m_scratchPath.isEmpty())
        m_scratchPath = platform::Sandbox::temporaryPath() + QLatin1Char('/') +
                        platform::TemporaryFiles::newName(platform::TemporaryFiles::ScratchPrefix);
    QFile file(m_scratchPath);
    const QByteArrayView bytes = bytesOf(text);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush())
        return true;
    KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Could not keep a long text in %1: %2")
                                       .arg(m_scratchPath, file.errorString()));
    return false;
}

void BaseText::removeScratch() {
    if (m_scratchPath.isEmpty())
        return;
    QFile::remove(m_scratchPath);
    m_scratchPath.clear();
}

std::optional<QString> BaseText::read() const {
    if (!m_set)
        return std::nullopt;
    if (m_inMemory)
        return m_inMemory;
    QFile file(m_scratchPath);
    const qint64 size = m_length * qint64(sizeof(QChar));
    if (!file.open(QIODevice::ReadOnly) || file.size() != size) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("The kept text in %1 is gone or cut short").arg(m_scratchPath));
        return std::nullopt;
    }
    QString text(m_length, Qt::Uninitialized);
    if (file.read(reinterpret_cast<char *>(text.data()), size) != size ||
        checksumOf(text) != m_checksum) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("The kept text in %1 is damaged").arg(m_scratchPath));
        return std::nullopt;
    }
    return text;
}

bool BaseText::equals(const QString &text) const {
    if (!m_set)
        return false;
    if (m_inMemory)
        return *m_inMemory == text;
    return text.size() == m_length && checksumOf(text) == m_checksum;
}

bool BaseText::isEditedText(const EditedText &edited) const {
    if (!m_set)
        return false;
    if (m_inMemory)
        return edited.textEquals(*m_inMemory);
    if (edited.textLength() != m_length)
        return false;
    const std::optional<QString> base = read();
    return base && edited.textEquals(*base);
}

} // namespace editor
