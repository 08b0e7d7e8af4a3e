#include "components/textdiff/SplitText.h"

#include <algorithm>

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
BasicGapText<Char>::BasicGapText(Buffer text, Index gap)
    : m_buffer(std::move(text))
    , m_gapStart(0)
    , m_gapEnd(std::clamp<Index>(gap, 0, static_cast<Index>(m_buffer.size()))) {}

template <typename Char>
BasicSplitText<Char> BasicGapText<Char>::view() const {
    const BasicTextView<Char> all(reinterpret_cast<const Char *>(m_buffer.data()),
                                  static_cast<std::size_t>(m_buffer.size()));
    return BasicSplitText<Char>(all.substr(0, static_cast<std::size_t>(m_gapStart)),
                                all.substr(static_cast<std::size_t>(m_gapEnd)));
}

template <typename Char>
void BasicGapText<Char>::moveGap(Index position) {
    Char *data = bufferData(m_buffer);
    if (position < m_gapStart) {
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

template <typename Char>
void BasicGapText<Char>::replace(Index position, Index count, BasicTextView<Char> with) {
    moveGap(position);
    m_gapEnd += count;
    reserveGap(length(with));
    std::copy(with.begin(), with.end(), bufferData(m_buffer) + m_gapStart);
    m_gapStart += length(with);
}

template <typename Char>
auto BasicGapText<Char>::take(Index trim) -> Buffer {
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
