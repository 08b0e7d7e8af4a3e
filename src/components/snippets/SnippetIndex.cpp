#include "components/snippets/SnippetIndex.h"

#include "components/snippets/SnippetCallback.h"

namespace snippets {

namespace {

// The code point that starts at position (a lone surrogate stands for itself).
char32_t codePointAt(QStringView text, qsizetype position) {
    const QChar unit = text[position];
    if (unit.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[position + 1]);
    return unit.unicode();
}

qsizetype previousCodePoint(QStringView text, qsizetype position) {
    qsizetype previous = position - 1;
    if (previous > 0 && text[previous].isLowSurrogate() && text[previous - 1].isHighSurrogate())
        --previous;
    return previous;
}

qsizetype nextCodePoint(QStringView text, qsizetype position) {
    return position + (QChar::requiresSurrogates(codePointAt(text, position)) ? 2 : 1);
}

bool isWordJoiner(char32_t character) {
    return character == U'\'' || character == U'\u2019' || character == U'-' ||
           character == U'\u2010' || QChar::category(character) == QChar::Punctuation_Connector;
}

bool isDelimiterCharacter(char32_t character) {
    if (QChar::isSpace(character))
        return true;
    const bool punctuation =
        QChar::isPunct(character) || (character < 0x80 && QChar::isSymbol(character));
    return punctuation && !isWordJoiner(character);
}

// Abbreviations are kept in composed form; typed text may be decomposed.
QString composed(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

QString withCapitalFirstLetter(const QString &text) {
    for (qsizetype i = 0; i < text.size(); i = nextCodePoint(text, i)) {
        const char32_t character = codePointAt(text, i);
        if (!QChar::isLetter(character))
            continue;
        const char32_t capital = QChar::toTitleCase(character);
        const qsizetype width = QChar::requiresSurrogates(character) ? 2 : 1;
        return text.left(i) + QString::fromUcs4(&capital, 1) + text.mid(i + width);
    }
    return text;
}

enum class TypedCase { AsWritten, Capitalised, AllCaps };

TypedCase caseOf(const QString &typed) {
    int cased = 0;
    int upper = 0;
    bool firstUpper = false;
    for (qsizetype i = 0; i < typed.size(); i = nextCodePoint(typed, i)) {
        const char32_t character = codePointAt(typed, i);
        const bool isUpper = QChar::isUpper(character) || QChar::isTitleCase(character);
        if (!isUpper && !QChar::isLower(character))
            continue;
        if (cased++ == 0)
            firstUpper = isUpper;
        upper += isUpper ? 1 : 0;
    }
    if (cased > 1 && upper == cased)
        return TypedCase::AllCaps;
    return firstUpper ? TypedCase::Capitalised : TypedCase::AsWritten;
}

} // namespace

SnippetIndex::SnippetIndex(const QMap<QString, Snippet> &snippets) {
    for (auto it = snippets.begin(); it != snippets.end(); ++it) {
        const QString abbreviation = composed(it.key());
        if (!SnippetCallback::isUsableAbbreviation(abbreviation) || m_exact.contains(abbreviation))
            continue;
        const Entry entry{abbreviation, it.value()};
        m_exact.insert(abbreviation, entry);
        // Typed decomposed, an abbreviation takes up to its decomposed length.
        m_longest = qMax(m_longest, abbreviation.normalized(QString::NormalizationForm_D).size());
        addDelimitedPrefixes(abbreviation, false);
        if (entry.snippet.abbreviationCase == AbbreviationCase::Sensitive)
            continue;
        const QString folded = abbreviation.toCaseFolded();
        if (!m_folded.contains(folded))
            m_folded.insert(folded, entry);
        addDelimitedPrefixes(folded, true);
    }
}

void SnippetIndex::addDelimitedPrefixes(const QString &abbreviation, bool folded) {
    QSet<QString> &prefixes = folded ? m_foldedDelimitedPrefixes : m_delimitedPrefixes;
    // From the second character on: a delimiter that begins an abbreviation ends no word.
    for (qsizetype i = nextCodePoint(abbreviation, 0); i < abbreviation.size();) {
        const qsizetype next = nextCodePoint(abbreviation, i);
        if (isDelimiterCharacter(codePointAt(abbreviation, i)))
            prefixes.insert(abbreviation.left(next));
        i = next;
    }
}

bool SnippetIndex::isDelimiter(QStringView text) {
    if (text.isEmpty() || nextCodePoint(text, 0) != text.size())
        return false;
    return isDelimiterCharacter(codePointAt(text, 0));
}

bool SnippetIndex::isWordCharacter(char32_t character) {
    return QChar::isLetterOrNumber(character) || QChar::isMark(character) ||
           isWordJoiner(character);
}

bool SnippetIndex::beginsWord(QStringView text, qsizetype position) const {
    if (position == 0)
        return true;
    const char32_t before = codePointAt(text, previousCodePoint(text, position));
    return QChar::isSpace(before) || !isWordCharacter(before) ||
           !isWordCharacter(codePointAt(text, position));
}

const SnippetIndex::Entry *SnippetIndex::find(const QString &typed) const {
    const auto exact = m_exact.constFind(typed);
    if (exact != m_exact.constEnd())
        return &exact.value();
    if (m_folded.isEmpty())
        return nullptr;
    const auto folded = m_folded.constFind(typed.toCaseFolded());
    return folded != m_folded.constEnd() ? &folded.value() : nullptr;
}

bool SnippetIndex::carriesOnLongerAbbreviation(const QString &typed, QStringView delimiter) const {
    if (m_delimitedPrefixes.isEmpty())
        return false;
    const QString continued = typed + delimiter.toString();
    return m_delimitedPrefixes.contains(continued) ||
           (!m_foldedDelimitedPrefixes.isEmpty() &&
            m_foldedDelimitedPrefixes.contains(continued.toCaseFolded()));
}

QString SnippetIndex::expansionText(const QString &typed, const Entry &entry) {
    const QString &text = entry.snippet.expansion;
    if (entry.snippet.abbreviationCase != AbbreviationCase::Adapt || typed == entry.abbreviation)
        return text;
    switch (caseOf(typed)) {
    case TypedCase::AllCaps:
        return text.toUpper();
    case TypedCase::Capitalised:
        return withCapitalFirstLetter(text);
    case TypedCase::AsWritten:
        break;
    }
    return text;
}

std::optional<SnippetIndex::Expansion> SnippetIndex::expansionFor(QStringView textBeforeCaret,
                                                                  QStringView delimiter) const {
    if (isEmpty() || !isDelimiter(delimiter))
        return std::nullopt;
    const QStringView text = textBeforeCaret;
    const qsizetype end = text.size();
    // The last word: back to white space, the start of the text or the longest abbreviation.
    qsizetype wordStart = end;
    while (wordStart > 0) {
        const qsizetype previous = previousCodePoint(text, wordStart);
        if (end - previous > m_longest || QChar::isSpace(codePointAt(text, previous)))
            break;
        wordStart = previous;
    }
    const bool mayCarryOn = !m_delimitedPrefixes.isEmpty() && !delimiter[0].isSpace();
    std::optional<Expansion> found;
    // Longest first.
    for (qsizetype start = wordStart; start < end; start = nextCodePoint(text, start)) {
        if (!beginsWord(text, start))
            continue;
        const QString typed = composed(text.mid(start).toString());
        if (mayCarryOn && carriesOnLongerAbbreviation(typed, delimiter))
            return std::nullopt;
        if (!found) {
            if (const Entry *entry = find(typed))
                found = Expansion{end - start, expansionText(typed, *entry)};
        }
        if (found && !mayCarryOn)
            break;
    }
    return found;
}

} // namespace snippets
