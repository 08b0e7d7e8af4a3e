#include "components/textdiff/SplitText.h"

#include <algorithm>
#include <type_traits>

namespace textdiff {

template <typename Char>
BasicSplitText<Char>::BasicSplitText(View head, View tail)
    : m_head(head)
    , m_tail(tail)
    , m_headSize(length(head)) {}

template <typename Char>
bool BasicSplitText<Char>::matchesAt(Index position, View text) const {
    if (position < 0 || position + length(text) > size())
        return false;
    for (Index i = 0; i < length(text); ++i) {
        if (at(position + i) != text[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

template <typename Char>
BasicText<Char> BasicSplitText<Char>::slice(Index position, Index count) const {
    position = std::clamp<Index>(position, 0, size());
    count = std::clamp<Index>(count, 0, size() - position);
    BasicText<Char> result;
    result.reserve(static_cast<std::size_t>(count));
    if (position < m_headSize)
        result.append(
            m_head.substr(static_cast<std::size_t>(position),
                          static_cast<std::size_t>(std::min(count, m_headSize - position))));
    const Index tailStart = std::max<Index>(position - m_headSize, 0);
    const Index tailCount = count - static_cast<Index>(result.size());
    if (tailCount > 0)
        result.append(m_tail.substr(static_cast<std::size_t>(tailStart),
                                    static_cast<std::size_t>(tailCount)));
    return result;
}

template <typename Char>
BasicSplitText<Char> BasicSplitText<Char>::prefix(Index count) const {
    count = std::clamp<Index>(count, 0, size());
    if (count <= m_headSize)
        return BasicSplitText(m_head.substr(0, static_cast<std::size_t>(count)));
    return BasicSplitText(m_head, m_tail.substr(0, static_cast<std::size_t>(count - m_headSize)));
}

template <typename Char>
Index BasicSplitText<Char>::find(View needle, Index from) const {
    from = std::max<Index>(from, 0);
    if (from > size())
        return -1;
    if (needle.empty())
        return from;
    const Index m = length(needle);
    if (from < m_headSize) {
        const Index inHead = textdiff::find(m_head, needle, from);
        if (inHead >= 0)
            return inHead;
        for (Index p = std::max(from, m_headSize - m + 1); p < m_headSize; ++p) {
            if (matchesAt(p, needle))
                return p;
        }
    }
    const Index inTail = textdiff::find(m_tail, needle, std::max<Index>(from - m_headSize, 0));
    return inTail >= 0 ? inTail + m_headSize : -1;
}

template <typename Char>
Index BasicSplitText<Char>::findLast(View needle, Index from) const {
    from = std::max<Index>(from, 0);
    if (from > size())
        return -1;
    if (needle.empty())
        return size();
    const Index m = length(needle);
    const Index inTail = textdiff::findLast(m_tail, needle, std::max<Index>(from - m_headSize, 0));
    if (inTail >= 0)
        return inTail + m_headSize;
    for (Index p = m_headSize - 1; p >= std::max(from, m_headSize - m + 1); --p) {
        if (matchesAt(p, needle))
            return p;
    }
    if (from >= m_headSize)
        return -1;
    return textdiff::findLast(m_head, needle, from);
}

template <typename Char>
BasicGapText<Char>::BasicGapText(Buffer head, View source, View end, SourceCheck check)
    : m_buffer(std::move(head))
    , m_gapStart(static_cast<Index>(m_buffer.size()))
    , m_gapEnd(m_gapStart)
    , m_inPlace(true)
    , m_source(source)
    , m_end(end)
    , m_check(check) {}

template <typename Char>
Index BasicGapText<Char>::size() const {
    const Index inBuffer = static_cast<Index>(m_buffer.size()) - gapLength();
    return m_inPlace ? inBuffer + length(m_source) + length(m_end) : inBuffer;
}

template <typename Char>
BasicSplitText<Char> BasicGapText<Char>::view() {
    copyAll();
    const BasicTextView<Char> all(reinterpret_cast<const Char *>(m_buffer.data()),
                                  static_cast<std::size_t>(m_buffer.size()));
    return BasicSplitText<Char>(all.substr(0, static_cast<std::size_t>(m_gapStart)),
                                all.substr(static_cast<std::size_t>(m_gapEnd)));
}

template <typename Char>
BasicSplitText<Char> BasicGapText<Char>::viewBefore(Index count) {
    if (!m_inPlace || count > m_gapStart + length(m_source))
        return view();
    return BasicSplitText<Char>(
        View(reinterpret_cast<const Char *>(m_buffer.data()), static_cast<std::size_t>(m_gapStart)),
        m_source);
}

// The gap is left where the copied text ends, where the edits were, as wide as the buffer's
// room allows.
template <typename Char>
void BasicGapText<Char>::copyAll() {
    if (!m_inPlace)
        return;
    const Index copied = static_cast<Index>(m_buffer.size());
    const Index gap = std::max<Index>(static_cast<Index>(m_buffer.capacity()) - size(), 64);
    if constexpr (std::is_same_v<Char, char16_t>) {
        if (m_check == SourceCheck::NoSurrogates && hasSurrogates(m_source))
            m_sourceRefused = true;
    }
    m_buffer.resize(copied + gap + length(m_source) + length(m_end));
    Char *data = bufferData(m_buffer);
    std::copy(m_source.begin(), m_source.end(), data + copied + gap);
    std::copy(m_end.begin(), m_end.end(), data + copied + gap + length(m_source));
    m_gapStart = copied;
    m_gapEnd = copied + gap;
    m_inPlace = false;
    m_source = m_end = {};
}

template <typename Char>
void BasicGapText<Char>::moveGap(Index position) {
    Char *data = bufferData(m_buffer);
    if (gapLength() == 0) {
        // An empty gap is anywhere at no cost.
        m_gapStart = m_gapEnd = position;
    } else if (position < m_gapStart) {
        const Index count = m_gapStart - position;
        std::move_backward(data + position, data + m_gapStart, data + m_gapEnd);
        m_gapStart -= count;
        m_gapEnd -= count;
    } else if (position > m_gapStart) {
        const Index count = position - m_gapStart;
        std::move(data + m_gapEnd, data + m_gapEnd + count, data + m_gapStart);
        m_gapStart += count;
        m_gapEnd += count;
    }
}

template <typename Char>
void BasicGapText<Char>::reserveGap(Index needed) {
    if (gapLength() >= needed)
        return;
    const Index oldSize = static_cast<Index>(m_buffer.size());
    const Index tailLength = oldSize - m_gapEnd;
    const Index grow = std::max<Index>(needed - gapLength(), size() / 2 + 64);
    m_buffer.resize(oldSize + grow);
    Char *data = bufferData(m_buffer);
    std::move_backward(data + m_gapEnd, data + m_gapEnd + tailLength, data + oldSize + grow);
    m_gapEnd += grow;
}

// An edit that comes after the copied text, or goes back into it by less than this, is made
// without copying the text read in place whole.
constexpr Index InPlaceStepBack = 4096;

template <typename Char>
void BasicGapText<Char>::replace(Index position, Index count, View with) {
    const Index copied = m_gapStart;
    if (m_inPlace && position + InPlaceStepBack >= copied &&
        position + count <= copied + length(m_source)) {
        replaceForward(position, count, with);
        return;
    }
    copyAll();
    moveGap(position);
    m_gapEnd += count;
    reserveGap(length(with));
    std::copy(with.begin(), with.end(), bufferData(m_buffer) + m_gapStart);
    m_gapStart += length(with);
}

// An edit while the text is read in place: the source is copied up to where the edit starts, or
// an edit that starts in the copied text replaces its last characters.
template <typename Char>
void BasicGapText<Char>::replaceForward(Index position, Index count, View with) {
    const Index copied = m_gapStart;
    if (position >= copied) {
        copySource(position - copied);
        skipSource(count);
        appendTo(m_buffer, with);
    } else {
        copySource(std::max<Index>(position + count - copied, 0));
        replaceIn(m_buffer, position, count, with);
    }
    m_gapStart = m_gapEnd = static_cast<Index>(m_buffer.size());
}

template <typename Char>
void BasicGapText<Char>::copySource(Index count) {
    const View copied = m_source.substr(0, static_cast<std::size_t>(count));
    m_source.remove_prefix(copied.size());
    if constexpr (std::is_same_v<Char, char16_t>) {
        // The units are checked as they are copied, in one pass.
        if (m_check == SourceCheck::NoSurrogates) {
            if (!appendUnits(m_buffer, copied))
                m_sourceRefused = true;
            return;
        }
    }
    appendTo(m_buffer, copied);
}

template <typename Char>
void BasicGapText<Char>::skipSource(Index count) {
    const View skipped = m_source.substr(0, static_cast<std::size_t>(count));
    m_source.remove_prefix(skipped.size());
    if constexpr (std::is_same_v<Char, char16_t>) {
        if (m_check == SourceCheck::NoSurrogates && hasSurrogates(skipped))
            m_sourceRefused = true;
    }
}

template <typename Char>
auto BasicGapText<Char>::take(Index trim) -> Buffer {
    if (m_inPlace) {
        copySource(length(m_source));
        appendTo(m_buffer, m_end);
        m_inPlace = false;
        m_source = m_end = {};
        m_gapStart = m_gapEnd = static_cast<Index>(m_buffer.size());
    }
    moveGap(size());
    const Index end = std::max<Index>(m_gapStart - trim, 0);
    const Index start = std::min(trim, end);
    m_buffer.resize(end);
    // A QString drops its first characters without moving the rest.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + start);
    m_gapStart = m_gapEnd = 0;
    return std::move(m_buffer);
}

template class BasicSplitText<char16_t>;
template class BasicSplitText<char32_t>;
template class BasicGapText<char16_t>;
template class BasicGapText<char32_t>;

} // namespace textdiff
