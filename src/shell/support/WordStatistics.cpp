#include "shell/support/StringAdditions.h"

#include <QChar>

namespace StringAdditions {

namespace {

struct CodePoint {
    char32_t value;
    qsizetype start;
    qsizetype length;
};

CodePoint codePointAt(const QString &text, qsizetype index) {
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        return {QChar::surrogateToUcs4(unit, text.at(index + 1)), index, 2};
    }
    return {unit.unicode(), index, 1};
}

CodePoint codePointBefore(const QString &text, qsizetype index) {
    const QChar unit = text.at(index - 1);
    if (unit.isLowSurrogate() && index >= 2 && text.at(index - 2).isHighSurrogate()) {
        return {QChar::surrogateToUcs4(text.at(index - 2), unit), index - 2, 2};
    }
    return {unit.unicode(), index - 1, 1};
}

bool isWordBreak(char32_t c) {
    if (c == U'\'') {
        return false;
    }
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || QChar::isNonCharacter(c)) {
        return true;
    }
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

bool isAlphanumeric(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// The start of the next word after index, looking no further than end.
qsizetype nextWordStart(const QString &text, qsizetype index, qsizetype end) {
    qsizetype position = index;
    while (position < end) {
        const CodePoint c = codePointAt(text, position);
        if (isWordBreak(c.value)) {
            break;
        }
        position += c.length;
    }
    while (position < end) {
        const CodePoint c = codePointAt(text, position);
        if (!isWordBreak(c.value)) {
            return position;
        }
        position += c.length;
    }
    return end;
}

qsizetype previousWordStart(const QString &text, qsizetype index) {
    qsizetype position = index;
    while (position > 0) {
        const CodePoint c = codePointBefore(text, position);
        if (!isWordBreak(c.value)) {
            break;
        }
        position = c.start;
    }
    while (position > 0) {
        const CodePoint c = codePointBefore(text, position);
        if (isWordBreak(c.value)) {
            return position;
        }
        position = c.start;
    }
    return 0;
}

bool holdsAlphanumeric(const QString &text, qsizetype start, qsizetype end) {
    for (qsizetype position = start; position < end;) {
        const CodePoint c = codePointAt(text, position);
        if (isAlphanumeric(c.value)) {
            return true;
        }
        position += c.length;
    }
    return false;
}

// The end of the paragraph that starts at start, its terminator included.
qsizetype paragraphEnd(const QString &text, qsizetype start) {
    const qsizetype length = text.size();
    for (qsizetype position = start; position < length; ++position) {
        const char16_t unit = text.at(position).unicode();
        if (unit == u'\n' || unit == u'\u2029') {
            return position + 1;
        }
        if (unit == u'\r') {
            const bool crlf = position + 1 < length && text.at(position + 1) == QLatin1Char('\n');
            return position + (crlf ? 2 : 1);
        }
    }
    return length;
}

quint64 wordsInRange(const QString &text, qsizetype start, qsizetype end) {
    quint64 words = 0;
    for (qsizetype segment = start; segment < end;) {
        const qsizetype next = nextWordStart(text, segment, end);
        if (holdsAlphanumeric(text, segment, next)) {
            ++words;
        }
        segment = next;
    }
    return words;
}

} // namespace

qsizetype nextWordFromIndex(const QString &text, qsizetype index, bool forward) {
    const qsizetype position = qBound<qsizetype>(0, index, text.size());
    return forward ? nextWordStart(text, position, text.size()) : previousWordStart(text, position);
}

void statistics(const QString &text, quint64 *paragraphs, quint64 *words, quint64 *characters) {
    quint64 paragraphCount = 0;
    quint64 wordCount = 0;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = paragraphEnd(text, start);
        ++paragraphCount;
        if (words) {
            wordCount += wordsInRange(text, start, end);
        }
        start = end;
    }
    if (paragraphs) {
        *paragraphs = paragraphCount;
    }
    if (words) {
        *words = wordCount;
    }
    if (characters) {
        *characters = quint64(text.size());
    }
}

} // namespace StringAdditions
