#include "shell/support/StringAdditions.h"

#include <QChar>

#include <array>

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

enum class CharacterClass : quint8 { WordBreak, Alphanumeric, Other };

CharacterClass classOf(char32_t c) {
    if (isWordBreak(c))
        return CharacterClass::WordBreak;
    return isAlphanumeric(c) ? CharacterClass::Alphanumeric : CharacterClass::Other;
}

// The classes of the ASCII characters, which make up most texts, looked up in a table.
const std::array<CharacterClass, 128> asciiClasses = [] {
    std::array<CharacterClass, 128> classes{};
    for (char32_t c = 0; c < 128; ++c)
        classes[c] = classOf(c);
    return classes;
}();

// The words of text between start and end: the runs of characters between word breaks that
// hold a letter, mark or digit (what stepping from word start to word start finds, in one pass).
quint64 wordsInRange(const QString &text, qsizetype start, qsizetype end) {
    quint64 words = 0;
    bool runHasAlphanumeric = false;
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype position = start; position < end;) {
        const char16_t unit = data[position];
        CharacterClass kind;
        if (unit < 128) {
            kind = asciiClasses[unit];
            ++position;
        } else {
            const CodePoint c = codePointAt(text, position);
            kind = classOf(c.value);
            position += c.length;
        }
        if (kind == CharacterClass::WordBreak) {
            if (runHasAlphanumeric)
                ++words;
            runHasAlphanumeric = false;
        } else {
            runHasAlphanumeric = runHasAlphanumeric || kind == CharacterClass::Alphanumeric;
        }
    }
    return runHasAlphanumeric ? words + 1 : words;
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
