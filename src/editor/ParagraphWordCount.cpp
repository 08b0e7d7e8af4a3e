#include "editor/ParagraphWordCount.h"

#include "shell/support/StringAdditions.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <future>
#include <vector>

namespace editor {

namespace {

// Texts this long are counted while the document takes them in.
constexpr qsizetype LongText = 256 * 1024;

quint64 wordsIn(const QString &text) {
    quint64 words = 0;
    StringAdditions::statistics(text, nullptr, &words, nullptr);
    return words;
}

// Tells a paragraph's text from the one it held when counted: a change of the paragraph's
// appearance alone is reported as a change of its text.
quint32 fingerprintOf(const QString &text) {
    const size_t hash = qHash(text);
    return quint32(hash ^ (quint64(hash) >> 32));
}

} // namespace

// A paragraph's words, in the tally while the paragraph lives, and a fingerprint of the text
// they were counted in. Small, since every paragraph of a long text has one.
class ParagraphWords : public QTextBlockUserData {
public:
    ParagraphWords(ParagraphWordCount::Tally *tally, quint32 words, quint32 fingerprint)
        : m_tally(tally)
        , m_words(words)
        , m_fingerprint(fingerprint) {
        m_tally->words += words;
    }
    ~ParagraphWords() override { m_tally->words -= m_words; }

    quint32 words() const { return m_words; }
    quint32 fingerprint() const { return m_fingerprint; }
    void setCount(quint32 words, quint32 fingerprint) {
        m_tally->words = m_tally->words - m_words + words;
        m_words = words;
        m_fingerprint = fingerprint;
    }

private:
    ParagraphWordCount::Tally *m_tally;
    quint32 m_words;
    quint32 m_fingerprint;
};

namespace {

using LineCount = ParagraphWordCount::LineCount;

bool endsParagraph(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
}

// The words and fingerprint of each line of a text, split where the document splits paragraphs.
std::vector<LineCount> countLines(const QString &text) {
    std::vector<LineCount> lines;
    lines.reserve(size_t(std::count_if(text.cbegin(), text.cend(),
                                       [](QChar unit) { return endsParagraph(unit.unicode()); })) +
                  1);
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !endsParagraph(text.at(at).unicode()))
            continue;
        // A view of the line, not a copy: the text outlives the count.
        const QString line = QString::fromRawData(text.constData() + start, at - start);
        lines.push_back({quint32(wordsIn(line)), fingerprintOf(line)});
        if (at + 1 < text.size() && text.at(at) == u'\r' && text.at(at + 1) == u'\n')
            ++at;
        start = at + 1;
    }
    return lines;
}

quint64 keptWords(const QTextBlock &block) {
    const auto *kept = static_cast<const ParagraphWords *>(block.userData());
    return kept ? kept->words() : wordsIn(block.text());
}

} // namespace

ParagraphWordCount::ParagraphWordCount(QTextDocument *document)
    : m_document(document) {
    connect(document, &QTextDocument::contentsChange, this,
            &ParagraphWordCount::countChangedParagraphs);
    countChangedParagraphs(0, 0, document->characterCount());
}

ParagraphWordCount::~ParagraphWordCount() {
    if (m_counting.valid())
        m_counting.wait();
    // The counts kept with the paragraphs refer to the tally: they go first.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        block.setUserData(nullptr);
}

quint64 ParagraphWordCount::words() const {
    finishCounting();
    return m_tally.words;
}

void ParagraphWordCount::keepCount(QTextBlock block, quint32 words, quint32 fingerprint) {
    if (auto *kept = static_cast<ParagraphWords *>(block.userData()))
        kept->setCount(words, fingerprint);
    else
        block.setUserData(new ParagraphWords(&m_tally, words, fingerprint));
}

void ParagraphWordCount::count(const QTextBlock &block) {
    const QString text = block.text();
    const quint32 fingerprint = fingerprintOf(text);
    const auto *kept = static_cast<const ParagraphWords *>(block.userData());
    if (!kept || kept->fingerprint() != fingerprint)
        keepCount(block, quint32(wordsIn(text)), fingerprint);
}

void ParagraphWordCount::countWhileLoading(const QString &text, const std::function<void()> &load) {
    if (text.size() < LongText) {
        load();
        return;
    }
    // The text is at hand already: it is counted on another thread while the document takes it
    // in and shows, and each paragraph is given its count later.
    finishCounting();
    m_counting = std::async(std::launch::async, [text] { return countLines(text); });
    m_loading = true;
    load();
    m_loading = false;
}

void ParagraphWordCount::finishCounting() const {
    if (!m_counting.valid())
        return;
    const std::vector<LineCount> lines = m_counting.get();
    // Each paragraph whose text is the line's takes the line's count; one the document split
    // otherwise, or that changed since, is counted.
    auto *self = const_cast<ParagraphWordCount *>(this);
    size_t line = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next(), ++line) {
        if (line < lines.size() && lines[line].fingerprint == fingerprintOf(block.text()))
            self->keepCount(block, lines[line].words, lines[line].fingerprint);
        else
            self->count(block);
    }
}

void ParagraphWordCount::countChangedParagraphs(int position, int removed, int added) {
    Q_UNUSED(removed);
    if (m_loading)
        return;
    finishCounting();
    const QTextBlock last = m_document->findBlock(position + added);
    for (QTextBlock block = m_document->findBlock(position); block.isValid();
         block = block.next()) {
        count(block);
        if (block == last)
            break;
    }
}

quint64 ParagraphWordCount::wordsBetween(int start, int end) const {
    finishCounting();
    if (end <= start)
        return 0;
    const QTextBlock first = m_document->findBlock(start);
    const QTextBlock last = m_document->findBlock(end);
    if (first == last)
        return wordsIn(first.text().mid(start - first.position(), end - start));
    quint64 words = wordsIn(first.text().mid(start - first.position()));
    for (QTextBlock block = first.next(); block.isValid() && block != last; block = block.next())
        words += keptWords(block);
    if (last.isValid())
        words += wordsIn(last.text().left(end - last.position()));
    return words;
}

} // namespace editor
