#pragma once

#include <QString>

#include <optional>
#include <vector>

class QTextDocument;

namespace platform {

// The characters of a document as its undo history keeps them, each block separator as U+2029,
// the last one included, so that the history knows what each edit removed.
//
// They are kept as pieces of two sources: the characters the document held when they were filled
// in, which never change, and the text put in since, gathered in one buffer that only grows. An
// edit changes the list of pieces and adds its text to the buffer: it never moves or copies the
// characters after it. A long document's characters are kept in a scratch file of the user's
// alone, in Kelvora's temporary folder, which loses its name as soon as it is made (nothing can
// be put in its place, and it goes with the process however that ends), so that the history of a
// long text costs next to no memory. When no such file can be written, they stay in memory.
class KeptCharacters {
public:
    // Fills of this many characters or more are kept out of memory.
    static constexpr qsizetype LongLength = 256 * 1024;

    KeptCharacters() = default;
    ~KeptCharacters();
    KeptCharacters(const KeptCharacters &) = delete;
    KeptCharacters &operator=(const KeptCharacters &) = delete;

    // The document's characters, read a block at a time.
    void fill(const QTextDocument *document);
    void clear();
    qsizetype size() const { return m_size; }
    // The characters from position on, length of them (clamped to what is kept); none when the
    // scratch file could not be read back.
    std::optional<QString> mid(qsizetype position, qsizetype length) const;
    // Replaces length characters at position with text (clamped to what is kept).
    void replace(qsizetype position, qsizetype length, const QString &text);
    // Whether the text put in since the fill has grown long enough that a fill from the document
    // would keep it better (out of memory, in one piece).
    bool wantsFill() const;
    // For tests: whether the characters of the fill are kept in a scratch file.
    bool keptOutOfMemory() const { return m_scratch >= 0; }

private:
    struct Piece {
        bool added; // from the text put in since the fill, else from the fill
        qsizetype start;
        qsizetype length;
    };

    bool fillScratch(const QTextDocument *document);
    void fillMemory(const QTextDocument *document);
    void closeScratch();
    // Splits the piece that position falls inside, if any; the index of the piece that starts at
    // position (the number of pieces at the end).
    size_t pieceStartingAt(qsizetype position);
    bool readFilled(qsizetype start, qsizetype length, QString *into) const;

    std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
    // The fill's characters, while they are kept in memory.
    QString m_filled;
    int m_scratch = -1; // the scratch file's descriptor, while it holds the fill's characters
    QString m_added;
};

} // namespace platform
