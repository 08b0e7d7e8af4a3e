#include "folders/TextSearch.h"

#include "shell/support/StringAdditions.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using StringAdditions::TextEncoding;

bool isHigh(char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
}

// The index of the first byte from from on that is not ASCII, or the size.
qsizetype firstNonAscii(QByteArrayView bytes, qsizetype from) {
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype index = from;
    // Eight bytes at a time, four such words before each test.
    for (; index + 32 <= size; index += 32) {
        quint64 words[4];
        std::memcpy(words, data + index, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & HighBits)
            break;
    }
    for (; index < size; ++index) {
        if (isHigh(data[index]))
            return index;
    }
    return size;
}

// The index of the first ASCII byte from from on, or the size.
qsizetype firstAscii(QByteArrayView bytes, qsizetype from) {
    qsizetype index = from;
    while (index < bytes.size() && isHigh(bytes[index]))
        ++index;
    return index;
}

bool isAscii(QByteArrayView bytes) {
    return firstNonAscii(bytes, 0) == bytes.size();
}

bool isAsciiText(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}

// How often a byte stands in prose, either case counted: letters and the space by their share of
// English text, every other byte as rare.
int commonness(char byte) {
    static constexpr std::string_view RarestFirst = "zqjxkvbpygfwmucldrhsnioate ";
    const std::string_view::size_type rank = RarestFirst.find(asciiLower(byte));
    return rank == std::string_view::npos ? 0 : int(rank) + 1;
}

qsizetype rarestByteIndex(const QByteArray &needle) {
    qsizetype rarest = 0;
    for (qsizetype i = 1; i < needle.size(); ++i) {
        if (commonness(needle[i]) < commonness(needle[rarest]))
            rarest = i;
    }
    return rarest;
}

const char *findByte(const char *from, const char *end, char byte) {
    if (from >= end)
        return end;
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

bool equalsIgnoringAsciiCase(const char *text, const QByteArray &lowerNeedle) {
    for (qsizetype i = 0; i < lowerNeedle.size(); ++i) {
        if (asciiLower(text[i]) != lowerNeedle[i])
            return false;
    }
    return true;
}

// Whether bytes hold the needle (lower-case ASCII) in any mix of cases: looks for the needle's
// rarest byte in either case and compares the whole needle where one stands.
bool containsIgnoringAsciiCase(QByteArrayView bytes, const QByteArray &needle, qsizetype rare) {
    if (bytes.size() < needle.size())
        return false;
    const char lower = needle[rare];
    const char upper = asciiUpper(lower);
    // Where the rare byte of a whole needle can stand.
    const char *from = bytes.data() + rare;
    const char *end = bytes.data() + bytes.size() - needle.size() + rare + 1;
    const char *nextLower = findByte(from, end, lower);
    const char *nextUpper = upper == lower ? end : findByte(from, end, upper);
    for (;;) {
        const char *candidate = std::min(nextLower, nextUpper);
        if (candidate == end)
            return false;
        if (equalsIgnoringAsciiCase(candidate - rare, needle))
            return true;
        if (candidate == nextLower)
            nextLower = findByte(candidate + 1, end, lower);
        else
            nextUpper = findByte(candidate + 1, end, upper);
    }
}

// What one pass over a piece of bytes tells.
struct PieceFacts {
    bool holdsNeedle = false; // the ASCII needle stands in it, in any mix of cases
    qsizetype firstHigh = 0;  // the index of its first byte beyond ASCII, or its size
};

#if defined(__SSE2__)
// A bit for each of the 64 bytes of four blocks whose top bit is set.
quint64 highBits(const __m128i (&blocks)[4]) {
    quint64 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= quint64(quint16(_mm_movemask_epi8(blocks[i]))) << (16 * i);
    return bits;
}

// A bit for each of the 64 bytes of four blocks that equals the byte of first or of second.
quint64 equalBits(const __m128i (&blocks)[4], __m128i first, __m128i second) {
    quint64 bits = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i equal =
            _mm_or_si128(_mm_cmpeq_epi8(blocks[i], first), _mm_cmpeq_epi8(blocks[i], second));
        bits |= quint64(quint16(_mm_movemask_epi8(equal))) << (16 * i);
    }
    return bits;
}
#endif

// Looks for the needle (lower-case ASCII; none when empty) and for the first byte beyond ASCII in
// one pass: both tests read every byte of a piece that holds neither, nearly every piece, so they
// read each block of it once. Once one answer is known the other goes on alone.
PieceFacts scanPiece(QByteArrayView bytes, const QByteArray &needle, qsizetype rare) {
    PieceFacts facts;
    const qsizetype size = bytes.size();
    qsizetype index = 0; // the bytes before it are scanned for both
#if defined(__SSE2__)
    if (!needle.isEmpty() && size >= needle.size()) {
        const char lower = needle[rare];
        const __m128i lowers = _mm_set1_epi8(lower);
        const __m128i uppers = _mm_set1_epi8(asciiUpper(lower));
        // The last index where the rare byte of a whole needle can stand.
        const qsizetype lastCandidate = size - needle.size() + rare;
        for (; index + 64 <= size; index += 64) {
            __m128i blocks[4];
            for (int i = 0; i < 4; ++i) {
                blocks[i] = _mm_loadu_si128(
                    reinterpret_cast<const __m128i *>(bytes.data() + index + 16 * i));
            }
            for (quint64 candidates = equalBits(blocks, lowers, uppers); candidates != 0;
                 candidates &= candidates - 1) {
                const qsizetype at = index + qCountTrailingZeroBits(candidates);
                if (at >= rare && at <= lastCandidate &&
                    equalsIgnoringAsciiCase(bytes.data() + at - rare, needle)) {
                    facts.holdsNeedle = true;
                    break;
                }
            }
            const quint64 high = highBits(blocks);
            if (high != 0) {
                facts.firstHigh = index + qCountTrailingZeroBits(high);
                if (!facts.holdsNeedle) {
                    // The needle's rare byte from the next block on.
                    const qsizetype from = qMax<qsizetype>(0, index + 64 - rare);
                    facts.holdsNeedle = containsIgnoringAsciiCase(bytes.sliced(from), needle, rare);
                }
                return facts;
            }
            if (facts.holdsNeedle) {
                facts.firstHigh = firstNonAscii(bytes, index + 64);
                return facts;
            }
        }
    }
#endif
    facts.firstHigh = firstNonAscii(bytes, index);
    if (!needle.isEmpty()) {
        const qsizetype from = qMax<qsizetype>(0, index - rare);
        facts.holdsNeedle = containsIgnoringAsciiCase(bytes.sliced(from), needle, rare);
    }
    return facts;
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
qsizetype wholeCharacters(QByteArrayView bytes, TextEncoding encoding) {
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

// The end of the folded text read so far, as long as the longest part of a match that can lie
// before a piece's start: a match that straddles the start lies in it joined with the start of
// the piece's folded text.
class FoldedTail {
public:
    explicit FoldedTail(const QString &needle)
        : m_needle(needle)
        , m_overlap(needle.size() - 1) {}

    qsizetype overlap() const { return m_overlap; }
    bool isEmpty() const { return m_tail.isEmpty(); }
    // head: at least the first overlap() characters of the next piece's folded text, or all.
    bool straddles(const QString &head) const {
        return !m_tail.isEmpty() && (m_tail + head).contains(m_needle);
    }
    // folded: at least the last overlap() characters of a piece's folded text, or all.
    void keep(const QString &folded) {
        m_tail = folded.size() >= m_overlap ? folded.right(m_overlap)
                                            : (m_tail + folded).right(m_overlap);
    }

private:
    const QString &m_needle;
    const qsizetype m_overlap;
    QString m_tail;
};

// Looks for the folded needle in a file's text, which arrives in pieces of whole characters, and
// checks that the text is valid in its encoding to the end (a match in a file that turns out not
// to be valid does not count).
//
// UTF-8 and Windows-1252 pieces are searched as bytes. An ASCII character folds to itself in
// lower case, so a match made of ASCII characters alone is found by a byte search that ignores
// ASCII case. A match with some other character in it holds at most as many ASCII characters as
// the needle has units, so it lies in a stretch made of runs of non-ASCII bytes that lie that
// close to each other and that many ASCII bytes on either side: only such stretches are decoded
// and folded. They begin and end at ASCII characters, where folding can cut, and together they
// hold every non-ASCII byte, so decoding them also tells whether the piece is valid.
// UTF-16 and UTF-32 pieces are decoded and folded whole.
class PieceMatcher {
public:
    PieceMatcher(const QString &needle, const QByteArray &asciiNeedle, qsizetype rareIndex,
                 TextEncoding encoding)
        : m_needle(needle)
        , m_asciiNeedle(asciiNeedle)
        , m_rareIndex(rareIndex)
        , m_encoding(encoding)
        , m_tail(needle) {}

    bool found() const { return m_found; }

    // Tests the next piece; false when it is not valid text in the encoding. isLast: no piece
    // follows, so nothing of this one needs keeping.
    bool feed(QByteArrayView piece, bool isLast) {
        return m_encoding == TextEncoding::UTF8 || m_encoding == TextEncoding::Windows1252
                   ? feedBytes(piece, isLast)
                   : feedDecoded(piece, isLast);
    }

private:
    // Runs of non-ASCII bytes this close share one stretch even after a match, when the
    // stretches only check that the text is valid.
    static constexpr qsizetype ShortGap = 64;

    bool feedDecoded(QByteArrayView piece, bool isLast) {
        const QString text = StringAdditions::decodeStrictly(piece, m_encoding);
        if (text.isNull())
            return false;
        if (!m_found) {
            const QString folded = TextSearch::fold(text);
            m_found = m_tail.straddles(folded.left(m_tail.overlap())) || folded.contains(m_needle);
            if (!isLast)
                m_tail.keep(folded);
        }
        return true;
    }

    bool feedBytes(QByteArrayView piece, bool isLast) {
        // A NUL byte is text in UTF-8 but marks a binary file otherwise.
        if (m_encoding == TextEncoding::Windows1252 && piece.contains('\0'))
            return false;
        const PieceFacts facts =
            scanPiece(piece, m_found ? QByteArray() : m_asciiNeedle, m_rareIndex);
        const qsizetype firstHigh = facts.firstHigh;
        const bool tracksTail = m_tail.overlap() > 0;
        if (!m_found && tracksTail && !m_tail.isEmpty())
            m_found = m_tail.straddles(foldedStart(piece, firstHigh));
        m_found = m_found || facts.holdsNeedle;
        if (firstHigh < piece.size() && !testStretches(piece, firstHigh))
            return false;
        if (!m_found && tracksTail && !isLast)
            m_tail.keep(foldedEnd(piece));
        return true;
    }

    // Decodes and folds the stretches around the piece's non-ASCII runs (the first at
    // firstHigh); false when one is not valid in the encoding.
    bool testStretches(QByteArrayView piece, qsizetype firstHigh) {
        const qsizetype size = piece.size();
        qsizetype run = firstHigh;
        while (run < size) {
            const qsizetype reach = m_found ? 0 : m_needle.size();
            const qsizetype joins = qMax(2 * reach, ShortGap);
            qsizetype runEnd = firstAscii(piece, run);
            qsizetype next = firstNonAscii(piece, runEnd);
            while (next < size && next - runEnd <= joins) {
                runEnd = firstAscii(piece, next);
                next = firstNonAscii(piece, runEnd);
            }
            const qsizetype start = qMax<qsizetype>(0, run - reach);
            const qsizetype end = qMin(size, runEnd + reach);
            const QString text =
                StringAdditions::decodeStrictly(piece.sliced(start, end - start), m_encoding);
            if (text.isNull())
                return false;
            if (!m_found)
                m_found = TextSearch::fold(text).contains(m_needle);
            run = next;
        }
        return true;
    }

    bool isContinuation(QByteArrayView bytes, qsizetype index) const {
        return m_encoding == TextEncoding::UTF8 && (bytes[index] & 0xC0) == 0x80;
    }

    QString foldBytes(QByteArrayView bytes) const {
        if (isAscii(bytes))
            return QString::fromLatin1(bytes).toLower();
        return TextSearch::fold(StringAdditions::decodeStrictly(bytes, m_encoding));
    }

    // At least the first overlap characters of the piece's folded text, or all of it.
    QString foldedStart(QByteArrayView piece, qsizetype firstHigh) const {
        const qsizetype count = m_tail.overlap();
        if (firstHigh >= count)
            return QString::fromLatin1(piece.first(qMin(count, piece.size()))).toLower();
        for (qsizetype take = count;; take *= 2) {
            qsizetype end = qMin(take, piece.size());
            while (end < piece.size() && isContinuation(piece, end))
                ++end;
            const QString folded = foldBytes(piece.first(end));
            if (folded.size() >= count || end == piece.size())
                return folded;
        }
    }

    // At least the last overlap characters of the piece's folded text, or all of it.
    QString foldedEnd(QByteArrayView piece) const {
        const qsizetype count = m_tail.overlap();
        for (qsizetype take = count;; take *= 2) {
            qsizetype start = qMax<qsizetype>(0, piece.size() - take);
            while (start > 0 && isContinuation(piece, start))
                --start;
            const QString folded = foldBytes(piece.sliced(start));
            if (folded.size() >= count || start == 0)
                return folded;
        }
    }

    const QString &m_needle;
    const QByteArray &m_asciiNeedle;
    const qsizetype m_rareIndex;
    const TextEncoding m_encoding;
    FoldedTail m_tail;
    bool m_found = false;
};

} // namespace

TextSearch::TextSearch(const QString &needle)
    : m_folded(fold(needle)) {
    const QByteArray latin = m_folded.toUtf8();
    if (isAscii(latin)) {
        m_asciiNeedle = latin;
        m_rareIndex = rarestByteIndex(m_asciiNeedle);
    }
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
    if (isAsciiText(text))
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
    // ASCII folds to itself in lower case: nothing to fold when both are plain ASCII.
    if (!m_asciiNeedle.isEmpty() && isAsciiText(text))
        return text.contains(QLatin1StringView(m_asciiNeedle), Qt::CaseInsensitive);
    return fold(text).contains(m_folded);
}

bool TextSearch::fileMatches(const QString &path, const std::atomic<bool> &cancelled) const {
    return FileReader(*this).fileMatches(path, cancelled);
}

TextSearch::FileReader::FileReader(const TextSearch &search, qsizetype pieceSize)
    : m_search(search)
    , m_pieceSize(qMax<qsizetype>(pieceSize, 4)) {}

bool TextSearch::FileReader::fileMatches(const QString &path, const std::atomic<bool> &cancelled) {
    return fileMatchesAt(AT_FDCWD, QFile::encodeName(path).constData(), false, cancelled);
}

bool TextSearch::FileReader::fileMatchesAt(int folderFd, const char *name, bool listedAsRegularFile,
                                           const std::atomic<bool> &cancelled) {
    if (m_search.isEmpty())
        return true;
    struct stat status {};
    // Ask before opening: opening a pipe or some devices blocks or has effects of its own.
    if (!listedAsRegularFile &&
        (::fstatat(folderFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode)))
        return false;
    const FileDescriptor file(::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    m_fileSize = qint64(status.st_size);
    if (!readFirstPiece(file.get()))
        return false;

    // A mark names the encoding; otherwise the text is UTF-8 if all of it is, else Windows-1252.
    const std::optional<StringAdditions::ByteOrderMarkFound> mark =
        StringAdditions::byteOrderMarkOf(
            QByteArrayView(m_buffer.constData(), qMin<qsizetype>(m_filled, 4)));
    if (mark)
        return scan(file.get(), mark->encoding, mark->size, cancelled) == Outcome::Match;
    switch (scan(file.get(), TextEncoding::UTF8, 0, cancelled)) {
    case Outcome::Match:
        return true;
    case Outcome::NoMatch:
        return false;
    case Outcome::Invalid:
        break;
    }
    if (cancelled.load(std::memory_order_relaxed))
        return false;
    if (!m_holdsWhole && (::lseek(file.get(), 0, SEEK_SET) != 0 || !readFirstPiece(file.get())))
        return false;
    return scan(file.get(), TextEncoding::Windows1252, 0, cancelled) == Outcome::Match;
}

bool TextSearch::FileReader::readFirstPiece(int fd) {
    m_fileRead = 0;
    const bool read = readPiece(fd, 0);
    m_holdsWhole = read && m_atEnd;
    return read;
}

bool TextSearch::FileReader::readPiece(int fd, qsizetype kept) {
    // The file is read as long as it was when opened; a size of 0 may also mean that the file
    // system does not know it, so then the end is where reading ends. The buffer grows no larger
    // than the files need: a large one is mapped anew by the system, which holds up every thread.
    const qsizetype wanted =
        m_fileSize > 0 ? qsizetype(qBound<qint64>(0, m_fileSize - m_fileRead, m_pieceSize))
                       : m_pieceSize;
    const qsizetype full = kept + wanted;
    m_buffer.resize(full);
    m_filled = kept;
    m_atEnd = false;
    for (;;) {
        if (m_fileSize > 0 && m_fileRead >= m_fileSize) {
            m_atEnd = true;
            break;
        }
        if (m_filled == full)
            break;
        const ssize_t count = ::read(fd, m_buffer.data() + m_filled, size_t(full - m_filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0) {
            m_atEnd = true;
            break;
        }
        m_filled += qsizetype(count);
        m_fileRead += qint64(count);
    }
    return true;
}

TextSearch::FileReader::Outcome TextSearch::FileReader::scan(int fd, TextEncoding encoding,
                                                             qsizetype skip,
                                                             const std::atomic<bool> &cancelled) {
    PieceMatcher matcher(m_search.m_folded, m_search.m_asciiNeedle, m_search.m_rareIndex, encoding);
    qsizetype start = skip;
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return Outcome::NoMatch;
        const QByteArrayView bytes(m_buffer.constData() + start, m_filled - start);
        const qsizetype whole = wholeCharacters(bytes, encoding);
        if (!matcher.feed(bytes.first(whole), m_atEnd))
            return Outcome::Invalid;
        // The bytes of a character cut by the end of a piece wait for the next piece.
        const qsizetype carried = bytes.size() - whole;
        if (m_atEnd) {
            if (carried > 0)
                return Outcome::Invalid; // the file ends inside a character
            return matcher.found() ? Outcome::Match : Outcome::NoMatch;
        }
        std::memmove(m_buffer.data(), bytes.data() + whole, size_t(carried));
        m_holdsWhole = false;
        if (!readPiece(fd, carried))
            return Outcome::NoMatch;
        start = 0;
    }
}
