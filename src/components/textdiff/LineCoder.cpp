#include "components/textdiff/LineCoder.h"

#include <bit>
#include <cstring>

namespace textdiff {

namespace {

constexpr std::size_t InitialSlots = 1024;
constexpr std::uint64_t Multiplier1 = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t Multiplier2 = 0xC2B2AE3D27D4EB4FULL;
// A sampled hash reads this many bytes at each end of a line.
constexpr std::size_t SampledBytes = 32;

std::uint64_t word(const unsigned char *bytes) {
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof(w));
    return w;
}

std::uint64_t finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

// A hash of `size` bytes: two words at a time go into two sums that never wait on a
// multiplication.
std::uint64_t hashBytes(const unsigned char *bytes, std::size_t size) {
    std::uint64_t a = size;
    std::uint64_t b = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        a = std::rotl(a, 23) + word(bytes + i) * Multiplier1;
        b = std::rotl(b, 29) + word(bytes + i + 8) * Multiplier2;
    }
    std::uint64_t rest[2] = {0, 0};
    std::memcpy(rest, bytes + i, size - i);
    a = std::rotl(a, 23) + rest[0] * Multiplier1;
    b = std::rotl(b, 29) + rest[1] * Multiplier2;
    return finish(a ^ std::rotl(b, 32));
}

template <typename Char>
bool sameLine(BasicTextView<Char> a, BasicTextView<Char> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0;
}

} // namespace

template <typename Char>
LineCoder<Char>::LineCoder()
    : m_slots(InitialSlots)
    , m_mask(InitialSlots - 1) {
    // Code 0 is no line.
    m_lines.emplace_back();
}

template <typename Char>
Text LineCoder<Char>::encode(View text, std::size_t maxLines) {
    const bool first = !m_encodedOne;
    m_encodedOne = true;
    Text codes;
    std::size_t expected = 0;
    for (Index start = 0; start < length(text);) {
        if (const char32_t code = first ? 0 : predicted(text, start, expected)) {
            codes.push_back(code);
            start += length(m_firstLines[expected++].text);
            continue;
        }
        const Index feed = findCharacter(text, Char('\n'), start);
        Index next = feed == -1 ? length(text) : feed + 1;
        const View line =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(next - start));
        char32_t code = find(line);
        bool wholeLine = feed != -1;
        if (code == 0 && m_lines.size() < maxLines) {
            code = add(line);
        } else if (code == 0) {
            // Out of codes: the rest of the text is the last line, with a code of its own.
            next = length(text);
            code = add(text.substr(static_cast<std::size_t>(start)));
            wholeLine = false;
        }
        if (first && wholeLine) {
            if (m_firstPlace.size() <= code)
                m_firstPlace.resize(code + 1, NoPlace);
            if (m_firstPlace[code] == NoPlace)
                m_firstPlace[code] = static_cast<std::uint32_t>(m_firstLines.size());
            m_firstLines.push_back({line, code});
        } else if (!first) {
            expected = nextInFirst(code, expected);
        }
        codes.push_back(code);
        start = next;
    }
    return codes;
}

// A line of the first text that ends in a line feed holds no other one, so a text that starts
// with it at `start` has that very line there.
template <typename Char>
char32_t LineCoder<Char>::predicted(View text, Index start, std::size_t expected) const {
    if (expected >= m_firstLines.size())
        return 0;
    const FirstLine &line = m_firstLines[expected];
    const View here = text.substr(static_cast<std::size_t>(start));
    return here.size() >= line.text.size() && sameLine(line.text, here.substr(0, line.text.size()))
               ? line.code
               : 0;
}

// The first text's line expected after a line coded `code` that did not stand at `expected`:
// the one after it when it follows a few lines on (lines that repeat, such as empty ones), else
// after its first place; `expected` still when the first text has no such line.
template <typename Char>
std::size_t LineCoder<Char>::nextInFirst(char32_t code, std::size_t expected) const {
    constexpr std::size_t LookAhead = 8;
    for (std::size_t i = expected; i < m_firstLines.size() && i < expected + LookAhead; ++i) {
        if (m_firstLines[i].code == code)
            return i + 1;
    }
    if (code < m_firstPlace.size() && m_firstPlace[code] != NoPlace)
        return m_firstPlace[code] + 1;
    return expected;
}

// Lines are hashed by their length and the characters at their two ends, which tells ordinary
// lines apart at a fraction of the cost of reading them whole. Once many lines share all that
// and still differ, every line is hashed whole instead.
template <typename Char>
std::uint64_t LineCoder<Char>::hash(View line) const {
    const auto *bytes = reinterpret_cast<const unsigned char *>(line.data());
    const std::size_t size = line.size() * sizeof(Char);
    if (m_wholeLines || size <= 2 * SampledBytes)
        return hashBytes(bytes, size);
    std::uint64_t ends[2 * SampledBytes / 8 + 1];
    std::memcpy(ends, bytes, SampledBytes);
    std::memcpy(ends + SampledBytes / 8, bytes + size - SampledBytes, SampledBytes);
    ends[2 * SampledBytes / 8] = size;
    return hashBytes(reinterpret_cast<const unsigned char *>(ends), sizeof(ends));
}

// The code of a line seen before, or 0.
template <typename Char>
char32_t LineCoder<Char>::find(View line) {
    const std::uint64_t h = hash(line);
    for (std::size_t i = h & m_mask; m_slots[i].code != 0; i = (i + 1) & m_mask) {
        if (m_slots[i].hash != h)
            continue;
        if (sameLine(m_lines[m_slots[i].code], line))
            return m_slots[i].code;
        if (++m_mismatches > m_lines.size() / 4 + MismatchAllowance && !m_wholeLines) {
            hashWholeLines();
            return find(line);
        }
    }
    return 0;
}

template <typename Char>
char32_t LineCoder<Char>::add(View line) {
    const auto code = static_cast<char32_t>(m_lines.size());
    m_lines.push_back(line);
    file(hash(line), code);
    if (2 * m_lines.size() > m_slots.size())
        grow();
    return code;
}

template <typename Char>
void LineCoder<Char>::file(std::uint64_t hash, char32_t code) {
    std::size_t i = hash & m_mask;
    while (m_slots[i].code != 0)
        i = (i + 1) & m_mask;
    m_slots[i] = {hash, code};
}

template <typename Char>
void LineCoder<Char>::hashWholeLines() {
    m_wholeLines = true;
    std::fill(m_slots.begin(), m_slots.end(), Slot());
    for (std::size_t code = 1; code < m_lines.size(); ++code)
        file(hash(m_lines[code]), static_cast<char32_t>(code));
}

template <typename Char>
void LineCoder<Char>::grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.code != 0)
            file(slot.hash, slot.code);
    }
}

template <typename Char>
BasicDiffs<Char> LineCoder<Char>::decode(const Diffs &codes, View oldText, View newText) const {
    BasicDiffs<Char> diffs;
    diffs.reserve(codes.size());
    std::size_t oldPosition = 0;
    std::size_t newPosition = 0;
    for (const Diff &diff : codes) {
        std::size_t size = 0;
        for (char32_t code : diff.text)
            size += m_lines[code].size();
        const bool fromNew = diff.operation == Operation::Insert;
        diffs.push_back(
            {diff.operation, TextPiece<Char>::borrow(fromNew ? newText.substr(newPosition, size)
                                                             : oldText.substr(oldPosition, size))});
        if (diff.operation != Operation::Insert)
            oldPosition += size;
        if (diff.operation != Operation::Delete)
            newPosition += size;
    }
    return diffs;
}

template class LineCoder<char16_t>;
template class LineCoder<char32_t>;

} // namespace textdiff
