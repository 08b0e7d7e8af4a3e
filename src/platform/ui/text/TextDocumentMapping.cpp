#include "platform/ui/text/TextDocumentMapping.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <array>
#include <vector>

namespace platform {

namespace {

// Block user states below this offset belong to others (-1 is the document's "none").
constexpr int StateOffset = 1000;

} // namespace

TextDocumentMapping::TextDocumentMapping(QTextDocument *document)
    : m_document(document) {}

QString TextDocumentMapping::breakText(int kind) {
    switch (kind) {
    case CarriageReturnLineFeed:
        return QStringLiteral("\r\n");
    case CarriageReturn:
        return QStringLiteral("\r");
    case ParagraphSeparator:
        return QString(QChar(0x2029));
    case FrameStart:
        return QString(QChar(0xFDD0));
    case FrameEnd:
        return QString(QChar(0xFDD1));
    default:
        return QStringLiteral("\n");
    }
}

QString TextDocumentMapping::commonBreak() const {
    return breakText(m_commonKind);
}

int TextDocumentMapping::kindOfBlockEnd(int userState) const {
    const int kind = userState - StateOffset;
    return kind >= 0 && kind < BreakKindCount ? kind : m_commonKind;
}

bool TextDocumentMapping::hasMixedBreaks() const {
    return m_mixed;
}

namespace {

// Every unit that can break a line is at most a carriage return or at least a paragraph
// separator: runs of text without such a unit, most of a text, are passed over a run at a time,
// without a branch for each unit, which the compiler turns into a few vector steps.
constexpr qsizetype ScanRun = 32;

bool mayBreak(char16_t unit) {
    return unit <= u'\r' || unit >= 0x2029;
}

bool runMayBreak(const char16_t *units) {
    unsigned found = 0;
    for (qsizetype i = 0; i < ScanRun; ++i)
        found |= unsigned(mayBreak(units[i]));
    return found != 0;
}

} // namespace

std::vector<int> TextDocumentMapping::scanBreaks(const QString &text) {
    std::vector<int> kinds;
    std::array<qsizetype, BreakKindCount> counts{};
    const QChar *data = text.constData();
    const char16_t *units = QStringView(text).utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (i % ScanRun == 0) {
            while (i + ScanRun <= size && !runMayBreak(units + i))
                i += ScanRun;
            if (i >= size)
                break;
        }
        if (!mayBreak(units[i]))
            continue;
        int kind = -1;
        switch (data[i].unicode()) {
        case u'\n':
            kind = LineFeed;
            break;
        case u'\r':
            if (i + 1 < size && data[i + 1] == u'\n') {
                kind = CarriageReturnLineFeed;
                ++i;
            } else {
                kind = CarriageReturn;
            }
            break;
        case 0x2029:
            kind = ParagraphSeparator;
            break;
        case 0xFDD0:
            kind = FrameStart;
            break;
        case 0xFDD1:
            kind = FrameEnd;
            break;
        default:
            break;
        }
        if (kind >= 0) {
            kinds.push_back(kind);
            ++counts[size_t(kind)];
        }
    }
    m_commonKind = LineFeed;
    for (int kind = 0; kind < BreakKindCount; ++kind) {
        if (counts[size_t(kind)] > counts[size_t(m_commonKind)])
            m_commonKind = kind;
    }
    return kinds;
}

void TextDocumentMapping::markBreaks(const std::vector<int> &kinds) {
    m_mixed = false;
    size_t index = 0;
    for (QTextBlock block = m_document->begin(); block.isValid() && index < kinds.size();
         block = block.next(), ++index) {
        const int kind = kinds[index];
        if (kind != m_commonKind) {
            block.setUserState(StateOffset + kind);
            m_mixed = true;
        } else if (block.userState() != -1) {
            block.setUserState(-1);
        }
    }
}

void TextDocumentMapping::load(const QString &text, const QTextBlockFormat &blockFormat,
                               const QTextFrameFormat &frameFormat) {
    const std::vector<int> kinds = scanBreaks(text);
    const bool undo = m_document->isUndoRedoEnabled();
    m_document->setUndoRedoEnabled(false);
    // One edit block from the clearing on, with every format in place before the text: the
    // layout then sees a document that is new as a whole and lays it out lazily, the part in
    // sight first. A change of a format over the whole text, or the text inserted apart from the
    // clearing, had a shown view lay all of it out before the window could answer again.
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    m_document->clear();
    m_document->rootFrame()->setFrameFormat(frameFormat);
    cursor = QTextCursor(m_document);
    cursor.setBlockFormat(blockFormat);
    cursor.insertText(text);
    cursor.endEditBlock();
    markBreaks(kinds);
    m_document->setUndoRedoEnabled(undo);
}

void TextDocumentMapping::replaceAll(const QString &text, const QTextBlockFormat &blockFormat) {
    const std::vector<int> kinds = scanBreaks(text);
    QTextCursor cursor(m_document);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(blockFormat);
    cursor.insertText(text);
    markBreaks(kinds);
}

QString TextDocumentMapping::text() const {
    if (!hasMixedBreaks()) {
        QString raw = m_document->toRawText();
        if (m_commonKind != ParagraphSeparator)
            raw.replace(QChar(QChar::ParagraphSeparator), breakText(m_commonKind));
        return raw;
    }
    QString result;
    result.reserve(m_document->characterCount() + m_document->blockCount());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        result += block.text();
        if (block.next().isValid())
            result += breakText(kindOfBlockEnd(block.userState()));
    }
    return result;
}

void TextDocumentMapping::readInPieces(
    qsizetype minimumLength, const std::function<void(const QString &piece)> &take) const {
    const QString commonBreak = breakText(m_commonKind);
    QString piece;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        piece += block.text();
        if (block.next().isValid())
            piece += hasMixedBreaks() ? breakText(kindOfBlockEnd(block.userState())) : commonBreak;
        if (piece.size() >= minimumLength) {
            take(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        take(piece);
}

bool TextDocumentMapping::textEquals(QStringView other) const {
    if (textLength() != other.size())
        return false;
    qsizetype at = 0;
    const auto matches = [&other, &at](const QString &part) {
        if (at + part.size() > other.size() || other.sliced(at, part.size()) != part)
            return false;
        at += part.size();
        return true;
    };
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (!matches(block.text()))
            return false;
        if (block.next().isValid() && !matches(breakText(kindOfBlockEnd(block.userState()))))
            return false;
    }
    return at == other.size();
}

int TextDocumentMapping::extraUnitsBeforeBlock(int blockNumber) const {
    if (!hasMixedBreaks())
        return m_commonKind == CarriageReturnLineFeed ? blockNumber : 0;
    int extra = 0;
    QTextBlock block = m_document->begin();
    for (int n = 0; n < blockNumber && block.isValid(); ++n, block = block.next()) {
        if (kindOfBlockEnd(block.userState()) == CarriageReturnLineFeed)
            ++extra;
    }
    return extra;
}

qsizetype TextDocumentMapping::textLength() const {
    const int blocks = m_document->blockCount();
    return qsizetype(m_document->characterCount() - 1) + extraUnitsBeforeBlock(blocks - 1);
}

qsizetype TextDocumentMapping::textOffset(int documentPosition) const {
    const int last = m_document->characterCount() - 1;
    const int position = qBound(0, documentPosition, last);
    const QTextBlock block = m_document->findBlock(position);
    return position + extraUnitsBeforeBlock(block.isValid() ? block.blockNumber() : 0);
}

int TextDocumentMapping::documentPosition(qsizetype textOffset) const {
    const qsizetype offset = qBound(qsizetype(0), textOffset, textLength());
    const bool twoUnitBreaks = m_commonKind == CarriageReturnLineFeed || hasMixedBreaks();
    if (!twoUnitBreaks)
        return int(offset);
    // The last block whose start, in text units, is at or before the offset.
    int low = 0;
    int high = m_document->blockCount() - 1;
    if (!hasMixedBreaks()) {
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            const qsizetype start = m_document->findBlockByNumber(middle).position() + middle;
            if (start <= offset)
                low = middle;
            else
                high = middle - 1;
        }
        const QTextBlock block = m_document->findBlockByNumber(low);
        const qsizetype inBlock = offset - (block.position() + low);
        return block.position() + int(qMin(inBlock, qsizetype(block.length() - 1)));
    }
    qsizetype start = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const qsizetype textLengthOfBlock = block.length() - 1;
        const qsizetype breakLength =
            block.next().isValid() ? breakText(kindOfBlockEnd(block.userState())).size() : 0;
        if (offset <= start + textLengthOfBlock + breakLength - (breakLength > 0 ? 1 : 0) ||
            !block.next().isValid()) {
            return block.position() + int(qMin(offset - start, textLengthOfBlock));
        }
        start += textLengthOfBlock + breakLength;
    }
    return m_document->characterCount() - 1;
}

} // namespace platform
