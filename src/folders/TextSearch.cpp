#include "folders/TextSearch.h"

#include "shell/support/StringAdditions.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAscii(const char *data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Of bytes in encoding, how many hold whole characters: a character that the end cuts (in UTF-8
// a sequence, in UTF-16 a code unit or a surrogate pair, in UTF-32 a code unit) is left out.
// Invalid bytes count as whole: the strict decoder refuses them.
qsizetype wholeCharacters(QByteArrayView bytes, StringAdditions::TextEncoding encoding) {
    using StringAdditions::TextEncoding;
    const qsizetype size = bytes.size();
    const auto byte = [&bytes](qsizetype index) {
        return static_cast<unsigned char>(bytes[index]);
    };
    switch (encoding) {
    case TextEncoding::UTF8: {
        qsizetype lead = size;
        while (lead > 0 && size - lead < 3 && (byte(lead - 1) & 0xC0) == 0x80)
            --lead;
        if (lead == 0)
            return size;
        const unsigned char first = byte(lead - 1);
        const qsizetype length = (first & 0xE0) == 0xC0   ? 2
                                 : (first & 0xF0) == 0xE0 ? 3
                                 : (first & 0xF8) == 0xF0 ? 4
                                                          : 1;
        return lead - 1 + length > size ? lead - 1 : size;
    }
    case TextEncoding::UTF16LittleEndian:
    case TextEncoding::UTF16BigEndian: {
        const qsizetype even = size - size % 2;
        if (even < 2)
            return even;
        const bool little = encoding == TextEncoding::UTF16LittleEndian;
        const unsigned unit = little ? byte(even - 2) | (unsigned(byte(even - 1)) << 8)
                                     : (unsigned(byte(even - 2)) << 8) | byte(even - 1);
        return unit >= 0xD800 && unit <= 0xDBFF ? even - 2 : even;
    }
    case TextEncoding::UTF32LittleEndian:
    case TextEncoding::UTF32BigEndian:
        return size - size % 4;
    case TextEncoding::Windows1252:
        return size;
    }
    return size;
}

// Looks for the folded needle in a text that arrives in pieces of whole characters; a match may
// straddle pieces. Folding works character by character, so the folded pieces joined are the
// folded text.
class FoldedMatcher {
public:
    FoldedMatcher(const QString &needle, const QByteArray &asciiNeedle)
        : m_needle(needle)
        , m_asciiNeedle(asciiNeedle)
        , m_overlap(needle.size() - 1) {}

    bool found() const { return m_found; }

    void feedText(const QString &text) {
        const QString folded = TextSearch::fold(text);
        checkBoundary(folded.left(m_overlap));
        m_found = m_found || folded.contains(m_needle);
        keepTail(folded);
    }

    // ASCII bytes: lower-cased, they are the folded text.
    void feedAscii(QByteArrayView bytes) {
        if (m_asciiNeedle.isEmpty()) {
            feedText(QString::fromLatin1(bytes)); // only the boundary can matter
            return;
        }
        QByteArray lowered(bytes.data(), bytes.size());
        char *data = lowered.data();
        for (qsizetype i = 0; i < lowered.size(); ++i)
            data[i] = asciiLower(data[i]);
        checkBoundary(QString::fromLatin1(lowered.left(m_overlap)));
        m_found =
            m_found || ::memmem(lowered.constData(), size_t(lowered.size()),
                                m_asciiNeedle.constData(), size_t(m_asciiNeedle.size())) != nullptr;
        keepTail(QString::fromLatin1(lowered.right(m_overlap)));
    }

private:
    void checkBoundary(const QString &head) {
        m_found = m_found || (!m_tail.isEmpty() && (m_tail + head).contains(m_needle));
    }
    void keepTail(const QString &folded) {
        m_tail = folded.size() >= m_overlap ? folded.right(m_overlap)
                                            : (m_tail + folded).right(m_overlap);
    }

    const QString &m_needle;
    const QByteArray &m_asciiNeedle;
    const qsizetype m_overlap; // the longest part of a match that can lie in one piece's end
    QString m_tail;            // the end of the folded text so far, m_overlap characters
    bool m_found = false;
};

} // namespace

TextSearch::TextSearch(const QString &needle)
    : m_folded(fold(needle)) {
    const QByteArray latin = m_folded.toUtf8();
    if (isAscii(latin.constData(), latin.size()))
        m_asciiNeedle = latin;
}

QString TextSearch::fold(const QString &text) {
    // Qt's normalisation moves the rest of the string at every decomposition: fold long texts in
    // short stretches, cut between characters (folding works character by character).
    constexpr qsizetype stretch = 4096;
    if (text.size() <= stretch)
        return foldStretch(text);
    QString result;
    result.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = qMin(start + stretch, text.size());
        if (end < text.size() && text.at(end).isLowSurrogate())
            --end;
        result += foldStretch(QStringView(text).sliced(start, end - start).toString());
        start = end;
    }
    return result;
}

QString TextSearch::foldStretch(const QString &text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    // Case folding may decompose again (ß to ss is fine; ǰ gives a combining caron).
    folded = folded.toCaseFolded();
    QString result;
    result.reserve(folded.size());
    for (QChar c : folded.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result;
}

bool TextSearch::matches(const QString &text) const {
    if (m_folded.isEmpty())
        return true;
    return fold(text).contains(m_folded);
}

bool TextSearch::fileMatches(const QString &path, const std::atomic<bool> &cancelled) const {
    if (m_folded.isEmpty())
        return true;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    // Ask before opening: opening a pipe or some devices blocks or has effects of its own.
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const FileDescriptor file(::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    // A mark names the encoding; otherwise the text is UTF-8 if all of it is, else Windows-1252.
    char head[4];
    const ssize_t headSize = ::pread(file.get(), head, sizeof head, 0);
    const std::optional<StringAdditions::ByteOrderMarkFound> mark =
        StringAdditions::byteOrderMarkOf(QByteArrayView(head, qMax<ssize_t>(headSize, 0)));
    if (mark)
        return scan(file.get(), mark->encoding, mark->size, cancelled) == Outcome::Match;
    switch (scan(file.get(), StringAdditions::TextEncoding::UTF8, 0, cancelled)) {
    case Outcome::Match:
        return true;
    case Outcome::NoMatch:
        return false;
    case Outcome::Invalid:
        break;
    }
    return !cancelled.load(std::memory_order_relaxed) &&
           scan(file.get(), StringAdditions::TextEncoding::Windows1252, 0, cancelled) ==
               Outcome::Match;
}

TextSearch::Outcome TextSearch::scan(int fd, StringAdditions::TextEncoding encoding, qsizetype skip,
                                     const std::atomic<bool> &cancelled) const {
    using StringAdditions::TextEncoding;
    if (::lseek(fd, skip, SEEK_SET) < 0)
        return Outcome::NoMatch;
    const bool bytesAreCharacters =
        encoding == TextEncoding::UTF8 || encoding == TextEncoding::Windows1252;
    FoldedMatcher matcher(m_folded, m_asciiNeedle);
    // The bytes of a character cut by the end of a piece wait for the next piece.
    QByteArray piece;
    qsizetype carried = 0;
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return Outcome::NoMatch;
        piece.resize(carried + PieceSize);
        const ssize_t count = ::read(fd, piece.data() + carried, size_t(PieceSize));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return Outcome::NoMatch;
        if (count == 0)
            break;
        piece.truncate(carried + qsizetype(count));
        const qsizetype whole = wholeCharacters(piece, encoding);
        const QByteArrayView usable(piece.constData(), whole);
        const bool ascii = bytesAreCharacters && isAscii(usable.data(), usable.size());
        if (ascii) {
            // A NUL byte is text in UTF-8 but marks a binary file otherwise.
            if (encoding == TextEncoding::Windows1252 && usable.contains('\0'))
                return Outcome::Invalid;
            if (!matcher.found())
                matcher.feedAscii(usable);
        } else {
            // The whole file must be valid, so decoding goes on after a match.
            const QString text = StringAdditions::decodeStrictly(usable, encoding);
            if (text.isNull())
                return Outcome::Invalid;
            if (!matcher.found())
                matcher.feedText(text);
        }
        piece.remove(0, whole);
        carried = piece.size();
    }
    if (carried > 0)
        return Outcome::Invalid; // the file ends inside a character
    return matcher.found() ? Outcome::Match : Outcome::NoMatch;
}
