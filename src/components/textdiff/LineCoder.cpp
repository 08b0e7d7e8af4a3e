#include "components/textdiff/LineCoder.h"

#include <bit>
#include <cstring>

namespace textdiff {

namespace {

constexpr std::size_t InitialSlots = 1024;
constexpr std::uint64_t Multiplier1 = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t Multiplier2 = 0xC2B2AE3D27D4EB4FULL;

// A 64-bit word holds this many characters; `ones` has 1 in each character's lane, `highs` its
// highest bit.
template <typename Char>
struct Lanes {
    static constexpr std::size_t perWord = 8 / sizeof(Char);
    static constexpr std::uint64_t ones =
        sizeof(Char) == 2 ? 0x0001000100010001ULL : 0x0000000100000001ULL;
    static constexpr std::uint64_t highs = ones << (8 * sizeof(Char) - 1);
};

// Whether any character of the word is a line feed (the exact test for a zero lane).
template <typename Char>
bool holdsLineFeed(std::uint64_t word) {
    const std::uint64_t x = word ^ (Lanes<Char>::ones * '\n');
    return ((x - Lanes<Char>::ones) & ~x & Lanes<Char>::highs) != 0;
}

std::uint64_t finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

// The end of the line that starts at `begin` (just past its line feed, or `end`), and a hash of
// its characters, found in one pass: two words at a time are tested for a line feed and added
// into two sums that never wait on a multiplication. The hash depends on the line's characters
// only, never on where the line lies.
template <typename Char>
const Char *scanLine(const Char *begin, const Char *end, std::uint64_t &hash) {
    constexpr std::size_t perWord = Lanes<Char>::perWord;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    const Char *p = begin;
    while (static_cast<std::size_t>(end - p) >= 2 * perWord) {
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, p, sizeof(first));
        std::memcpy(&second, p + perWord, sizeof(second));
        if (holdsLineFeed<Char>(first) | holdsLineFeed<Char>(second))
            break;
        a = std::rotl(a, 23) + first * Multiplier1;
        b = std::rotl(b, 29) + second * Multiplier2;
        p += 2 * perWord;
    }
    std::uint64_t tail = 0;
    while (p < end) {
        const Char c = *p++;
        tail = (tail ^ c) * Multiplier1;
        if (c == Char('\n'))
            break;
    }
    hash = finish(a ^ std::rotl(b, 32) ^ tail ^ static_cast<std::uint64_t>(p - begin));
    return p;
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
    Text codes;
    const Char *const end = text.data() + text.size();
    for (const Char *line = text.data(); line < end;) {
        std::uint64_t hash = 0;
        const Char *next = scanLine(line, end, hash);
        const View view(line, static_cast<std::size_t>(next - line));
        char32_t code = find(view, hash);
        if (code == 0 && m_lines.size() < maxLines) {
            code = add(view, hash);
        } else if (code == 0) {
            // Out of codes: the rest of the text is the last line, with a code of its own. Filed
            // under the hash of its first line, it can only ever equal a line that is all of it.
            next = end;
            code = add(View(line, static_cast<std::size_t>(end - line)), hash);
        }
        codes.push_back(code);
        line = next;
    }
    return codes;
}

// The code of a line seen before, or 0.
template <typename Char>
char32_t LineCoder<Char>::find(View line, std::uint64_t hash) const {
    for (std::size_t i = hash & m_mask; m_slots[i].code != 0; i = (i + 1) & m_mask) {
        if (m_slots[i].hash == hash && sameLine(m_lines[m_slots[i].code], line))
            return m_slots[i].code;
    }
    return 0;
}

template <typename Char>
char32_t LineCoder<Char>::add(View line, std::uint64_t hash) {
    const auto code = static_cast<char32_t>(m_lines.size());
    m_lines.push_back(line);
    std::size_t i = hash & m_mask;
    while (m_slots[i].code != 0)
        i = (i + 1) & m_mask;
    m_slots[i] = {hash, code};
    if (2 * m_lines.size() > m_slots.size())
        grow();
    return code;
}

template <typename Char>
void LineCoder<Char>::grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.code == 0)
            continue;
        std::size_t i = slot.hash & m_mask;
        while (m_slots[i].code != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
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
