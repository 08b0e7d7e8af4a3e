#include "platform/ui/text/KeptCharacters.h"

#include "platform/DescriptorIo.h"
#include "platform/Sandbox.h"
#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeptCharacters, "kelvora.text")

// The fill's characters go to the scratch file this many at a time.
constexpr qsizetype WriteBatch = 256 * 1024;

constexpr qint64 unitBytes(qsizetype units) {
    return qint64(units) * qint64(sizeof(QChar));
}

// A new file of the user's alone in Kelvora's temporary folder, its name removed at once: read
// and written through the descriptor alone. -1 when none could be made.
int createNamelessScratch() {
    const TemporaryFiles::ScratchFile scratch = TemporaryFiles::createScratchFile();
    if (scratch.fd < 0) {
        qCWarning(lcKeptCharacters) << "Could not make a scratch file for the undo history in"
                                    << Sandbox::temporaryPath() << ':' << std::strerror(errno);
        return -1;
    }
    // Made new by this call in a folder no one else may write to: the name is still the file's.
    ::unlink(QFile::encodeName(scratch.path).constData());
    return scratch.fd;
}

} // namespace

KeptCharacters::~KeptCharacters() {
    closeScratch();
}

void KeptCharacters::fill(const QTextDocument *document) {
    clear();
    if (document->characterCount() < LongLength || !fillScratch(document))
        fillMemory(document);
    m_size = document->characterCount();
    if (m_size > 0)
        m_pieces.push_back({false, 0, m_size});
}

bool KeptCharacters::fillScratch(const QTextDocument *document) {
    m_scratch = createNamelessScratch();
    if (m_scratch < 0)
        return false;
    QString batch;
    batch.reserve(WriteBatch + 1);
    qint64 offset = 0;
    const auto writeBatch = [this, &batch, &offset] {
        const qint64 size = unitBytes(batch.size());
        if (!writeAllAt(m_scratch, reinterpret_cast<const char *>(batch.constData()), size, offset))
            return false;
        offset += size;
        batch.clear();
        return true;
    };
    bool written = true;
    for (QTextBlock block = document->begin(); written && block.isValid(); block = block.next()) {
        batch += block.text();
        batch += QChar(QChar::ParagraphSeparator);
        if (batch.size() >= WriteBatch)
            written = writeBatch();
    }
    if (!written || (!batch.isEmpty() && !writeBatch())) {
        qCWarning(lcKeptCharacters)
            << "Could not write the undo history's scratch file:" << std::strerror(errno);
        closeScratch();
        return false;
    }
    return true;
}

void KeptCharacters::fillMemory(const QTextDocument *document) {
    m_filled.reserve(document->characterCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        m_filled += block.text();
        m_filled += QChar(QChar::ParagraphSeparator);
    }
}

void KeptCharacters::closeScratch() {
    if (m_scratch < 0)
        return;
    ::close(m_scratch);
    m_scratch = -1;
}

void KeptCharacters::clear() {
    closeScratch();
    m_pieces.clear();
    m_size = 0;
    m_filled = QString();
    m_added = QString();
}

bool KeptCharacters::readFilled(qsizetype start, qsizetype length, QString *into) const {
    if (m_scratch < 0) {
        into->append(QStringView(m_filled).sliced(start, length));
        return true;
    }
    const qsizetype at = into->size();
    into->resize(at + length);
    if (readAllAt(m_scratch, reinterpret_cast<char *>(into->data() + at), unitBytes(length),
                  unitBytes(start)))
        return true;
    qCWarning(lcKeptCharacters) << "Could not read the undo history's scratch file:"
                                << std::strerror(errno);
    return false;
}

std::optional<QString> KeptCharacters::mid(qsizetype position, qsizetype length) const {
    position = std::clamp(position, qsizetype(0), m_size);
    length = std::clamp(length, qsizetype(0), m_size - position);
    QString text;
    text.reserve(length);
    qsizetype pieceStart = 0;
    for (const Piece &piece : m_pieces) {
        if (length == 0)
            break;
        const qsizetype pieceEnd = pieceStart + piece.length;
        if (position < pieceEnd) {
            const qsizetype within = position - pieceStart;
            const qsizetype taken = std::min(length, piece.length - within);
            if (piece.added)
                text.append(QStringView(m_added).sliced(piece.start + within, taken));
            else if (!readFilled(piece.start + within, taken, &text))
                return std::nullopt;
            position += taken;
            length -= taken;
        }
        pieceStart = pieceEnd;
    }
    return text;
}

size_t KeptCharacters::pieceStartingAt(qsizetype position) {
    qsizetype pieceStart = 0;
    for (size_t index = 0; index < m_pieces.size(); ++index) {
        if (position == pieceStart)
            return index;
        const Piece piece = m_pieces[index];
        const qsizetype within = position - pieceStart;
        if (within < piece.length) {
            m_pieces[index].length = within;
            m_pieces.insert(m_pieces.begin() + qsizetype(index) + 1,
                            {piece.added, piece.start + within, piece.length - within});
            return index + 1;
        }
        pieceStart += piece.length;
    }
    return m_pieces.size();
}

void KeptCharacters::replace(qsizetype position, qsizetype length, const QString &text) {
    position = std::clamp(position, qsizetype(0), m_size);
    length = std::clamp(length, qsizetype(0), m_size - position);
    const size_t first = pieceStartingAt(position);
    const size_t end = pieceStartingAt(position + length);
    m_pieces.erase(m_pieces.begin() + qsizetype(first), m_pieces.begin() + qsizetype(end));
    m_size -= length;
    if (text.isEmpty())
        return;
    // Typing on from the last text put in grows its piece.
    Piece *before = first > 0 ? &m_pieces[first - 1] : nullptr;
    if (before && before->added && before->start + before->length == m_added.size())
        before->length += text.size();
    else
        m_pieces.insert(m_pieces.begin() + qsizetype(first), {true, m_added.size(), text.size()});
    m_added += text;
    m_size += text.size();
}

bool KeptCharacters::wantsFill() const {
    return m_added.size() >= LongLength;
}

} // namespace platform
