#include "editor/BaseText.h"

#include "editor/DocumentSession.h"
#include "platform/DescriptorIo.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"
#include "shell/support/Logger.h"

#include <QFile>
#include <QHashFunctions>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {

namespace {

QByteArrayView bytesOf(const QString &text) {
    return QByteArrayView(reinterpret_cast<const char *>(text.constData()),
                          text.size() * qsizetype(sizeof(QChar)));
}

QString lastSystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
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

bool BaseText::createScratch() {
    const platform::TemporaryFiles::ScratchFile scratch =
        platform::TemporaryFiles::createScratchFile();
    if (scratch.fd < 0) {
        KELVORA_LOG(Logger::LevelWarn,
                    QStringLiteral("Could not make a scratch file in %1: %2")
                        .arg(platform::Sandbox::temporaryPath(), lastSystemError()));
        return false;
    }
    m_scratch = scratch.fd;
    m_scratchPath = scratch.path;
    return true;
}

bool BaseText::writeScratch(const QString &text) {
    if (m_scratch < 0 && !createScratch())
        return false;
    const QByteArrayView bytes = bytesOf(text);
    if (platform::writeAllAt(m_scratch, bytes.data(), bytes.size(), 0) &&
        ::ftruncate(m_scratch, bytes.size()) == 0)
        return true;
    KELVORA_LOG(Logger::LevelWarn, QStringLiteral("Could not keep a long text in %1: %2")
                                       .arg(m_scratchPath, lastSystemError()));
    removeScratch();
    return false;
}

void BaseText::removeScratch() {
    if (m_scratch < 0)
        return;
    // The name goes only while it is still the scratch file's: whatever was put in its place
    // stays as it is.
    struct stat held {};
    struct stat named {};
    if (::fstat(m_scratch, &held) == 0 &&
        ::lstat(QFile::encodeName(m_scratchPath).constData(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(QFile::encodeName(m_scratchPath).constData());
    ::close(m_scratch);
    m_scratch = -1;
    m_scratchPath.clear();
}

std::optional<QString> BaseText::read() const {
    if (!m_set)
        return std::nullopt;
    if (m_inMemory)
        return m_inMemory;
    const qint64 size = m_length * qint64(sizeof(QChar));
    struct stat status {};
    if (m_scratch < 0 || ::fstat(m_scratch, &status) != 0 || status.st_size != size) {
        KELVORA_LOG(Logger::LevelError,
                    QStringLiteral("The kept text in %1 is cut short").arg(m_scratchPath));
        return std::nullopt;
    }
    QString text(m_length, Qt::Uninitialized);
    if (!platform::readAllAt(m_scratch, reinterpret_cast<char *>(text.data()), size, 0) ||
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
