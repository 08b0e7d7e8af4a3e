#pragma once

#include "components/textdiff/Text.h"

#include <memory>

namespace textdiff {

// The text of one diff: either a stretch of a text being compared (borrowed, so a long unchanged
// stretch costs no copy; that text must outlive the piece), or characters of its own, shared by
// copies of the piece. Pieces that are neighbours in the same text join without copying.
template <typename Char>
class TextPiece {
public:
    using View = BasicTextView<Char>;
    using Text = BasicText<Char>;

    TextPiece() = default;
    TextPiece(Text text)
        : m_storage(std::make_shared<const Text>(std::move(text)))
        , m_view(*m_storage) {}
    // Refers to `text` without copying it.
    static TextPiece borrow(View text) {
        TextPiece piece;
        piece.m_view = text;
        return piece;
    }

    View view() const { return m_view; }
    operator View() const { return m_view; }
    std::size_t size() const { return m_view.size(); }
    bool empty() const { return m_view.empty(); }
    Char operator[](std::size_t i) const { return m_view[i]; }
    auto begin() const { return m_view.begin(); }
    auto end() const { return m_view.end(); }

    // Characters [position, position + count) as a piece with the same owner.
    TextPiece mid(Index position, Index count = -1) const {
        TextPiece piece = *this;
        piece.m_view = count < 0 ? m_view.substr(static_cast<std::size_t>(position))
                                 : m_view.substr(static_cast<std::size_t>(position),
                                                 static_cast<std::size_t>(count));
        return piece;
    }
    void removeFirst(Index count) { m_view.remove_prefix(static_cast<std::size_t>(count)); }
    void truncate(Index size) { m_view = m_view.substr(0, static_cast<std::size_t>(size)); }

    // Appends `other`, or `sameText` (the same characters found elsewhere) where that one
    // joins without copying.
    void append(const TextPiece &other, const TextPiece &sameText) {
        append(joins(*this, sameText) ? sameText : other);
    }
    void prepend(const TextPiece &other, const TextPiece &sameText) {
        prepend(joins(sameText, *this) ? sameText : other);
    }

    void append(const TextPiece &other) {
        if (other.empty())
            return;
        if (empty()) {
            *this = other;
        } else if (joins(*this, other)) {
            m_view = View(m_view.data(), m_view.size() + other.size());
        } else {
            own(m_view, other.m_view);
        }
    }
    void prepend(const TextPiece &other) {
        if (other.empty())
            return;
        if (empty()) {
            *this = other;
        } else if (joins(other, *this)) {
            m_view = View(other.m_view.data(), other.size() + m_view.size());
        } else {
            own(other.m_view, m_view);
        }
    }

    // Whether the characters are the piece's own rather than borrowed.
    bool ownsText() const { return m_storage != nullptr; }
    // Copies borrowed characters, so the piece no longer depends on the text it came from.
    void makeOwn() {
        if (!m_storage && !empty())
            *this = TextPiece(Text(m_view));
    }

    bool operator==(const TextPiece &other) const { return m_view == other.m_view; }

private:
    // Whether `second` starts where `first` ends, in memory kept alive by the same owner.
    static bool joins(const TextPiece &first, const TextPiece &second) {
        return first.m_storage == second.m_storage &&
               first.m_view.data() + first.m_view.size() == second.m_view.data();
    }
    void own(View first, View second) {
        auto text = std::make_shared<Text>();
        text->reserve(first.size() + second.size());
        text->append(first);
        text->append(second);
        m_storage = std::move(text);
        m_view = *m_storage;
    }

    std::shared_ptr<const Text> m_storage;
    View m_view;
};

template <typename Char>
Index length(const TextPiece<Char> &text) {
    return static_cast<Index>(text.size());
}

} // namespace textdiff
