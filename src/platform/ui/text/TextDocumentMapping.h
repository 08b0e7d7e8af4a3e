#pragma once

#include <QString>
#include <QTextBlockFormat>

#include <functional>
#include <vector>

class QTextDocument;

namespace platform {

// Keeps a text exactly as it was given while it lives in a QTextDocument.
//
// A QTextDocument breaks blocks at LF, CR, CR LF, U+2029 and its two frame marks U+FDD0/U+FDD1,
// and keeps one separator for each, so on its own it cannot give back which break stood where.
// The mapping remembers the kind of every break that differs from the text's most common one in
// the user state of the block the break ends, and maps positions between the document (one unit
// per break) and the text (two units for CR LF). Blocks made later by typing or pasting end with
// the common break. Everything else, U+2028 and U+00A0 included, stays in the document as is.
class TextDocumentMapping {
public:
    explicit TextDocumentMapping(QTextDocument *document);

    // Replaces the document's content with text; every block gets blockFormat and the root frame
    // frameFormat.
    void load(const QString &text, const QTextBlockFormat &blockFormat,
              const QTextFrameFormat &frameFormat);
    // The same as an edit of the document, which keeps its history (and records the edit where
    // it records edits).
    void replaceAll(const QString &text, const QTextBlockFormat &blockFormat);

    QString text() const;
    qsizetype textLength() const;
    // Hands text() to take in pieces of whole lines (their breaks included), each at least
    // minimumLength units long but the last.
    void readInPieces(qsizetype minimumLength,
                      const std::function<void(const QString &piece)> &take) const;
    // Whether text() would equal other, compared a block at a time rather than through a copy
    // of the whole text.
    bool textEquals(QStringView other) const;

    // Between text offsets (UTF-16 units of text()) and document positions. An offset between
    // the CR and the LF of a CR LF maps to the end of its line.
    int documentPosition(qsizetype textOffset) const;
    qsizetype textOffset(int documentPosition) const;

    // The break that new lines get, as text.
    QString commonBreak() const;

private:
    enum BreakKind {
        LineFeed,
        CarriageReturnLineFeed,
        CarriageReturn,
        ParagraphSeparator,
        FrameStart,
        FrameEnd,
        BreakKindCount
    };

    static QString breakText(int kind);
    // The kind of each line break of text, in order; the commonest becomes the common kind.
    std::vector<int> scanBreaks(const QString &text);
    // Marks each block whose break differs from the common kind.
    void markBreaks(const std::vector<int> &kinds);
    int kindOfBlockEnd(int userState) const;
    bool hasMixedBreaks() const;
    int extraUnitsBeforeBlock(int blockNumber) const;

    QTextDocument *m_document;
    int m_commonKind = LineFeed;
    // True once some break differs from the common one; without such breaks every mapping is
    // arithmetic on block numbers.
    bool m_mixed = false;
};

} // namespace platform
