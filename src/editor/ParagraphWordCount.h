#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <future>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace editor {

// The words of a text document, kept a paragraph at a time: each paragraph's count is kept with
// it and counted again only when the paragraph changes, so typing in a long text never counts or
// copies the whole of it. A paragraph break ends a word, so the words of the text are the sum of
// its paragraphs' words, the same as counting the text at once.
class ParagraphWordCount : public QObject {
    Q_OBJECT

public:
    explicit ParagraphWordCount(QTextDocument *document);
    ~ParagraphWordCount() override;

    // Runs load, which puts text in place of the document's text, and counts text on another
    // thread meanwhile. The counts reach the paragraphs at finishCounting(), which every question
    // about the words and every change of the document call first.
    void countWhileLoading(const QString &text, const std::function<void()> &load);
    // Gives each paragraph its count made while loading (waiting for the counting to end).
    void finishCounting() const;

    quint64 words() const;
    // The words between two document positions, a word cut by either end counted as a word.
    quint64 wordsBetween(int start, int end) const;
    // The words from a document position to the end.
    quint64 wordsFrom(int start) const { return wordsBetween(start, INT_MAX); }

    // The words and fingerprint of one line of a text, counted apart from the document.
    struct LineCount {
        quint32 words;
        quint32 fingerprint;
    };

    // The sum of the counts kept with the paragraphs, which each paragraph's count leaves when
    // the document drops the paragraph.
    struct Tally {
        quint64 words = 0;
    };

private:
    void countChangedParagraphs(int position, int removed, int added);
    // Counts the paragraph unless its text is the one counted last.
    void count(const QTextBlock &block);
    void keepCount(QTextBlock block, quint32 words, quint32 fingerprint);

    QTextDocument *m_document;
    Tally m_tally;
    bool m_loading = false;
    // The counting of the text last loaded, while its counts have not reached the paragraphs.
    mutable std::future<std::vector<LineCount>> m_counting;
};

} // namespace editor
