#include "components/textdiff/EditMerge.h"
#include "components/textdiff/Patch.h"
#include "components/textdiff/TextDiff.h"

#include <QRegularExpression>
#include <QTest>

#include <random>

using namespace textdiff;

namespace {

// Texts whose every word carries where it came from, so that a merge can be checked word by
// word: a word of the base keeps its number through the edits; a word an edit writes gets a new
// one, and is capitalised, so that no edit gives back a word of the base by chance (the word
// would then be new to the test but kept to the diff).
struct Word {
    QString text;
    int id = 0;
};
using Line = QList<Word>;
using Document = QList<Line>;

QString render(const Document &document) {
    QString text;
    for (const Line &line : document) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(' ');
            text += line[i].text;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

const QStringList Vocabulary =
    QStringLiteral("the of and to a in that it was he for on are as with his "
                   "they at be this from river morning lantern harbour quietly "
                   "remembered letter window garden winter silence captain "
                   "evening shadow mountain sister promise")
        .split(QLatin1Char(' '));

// Refrains are short texts of a few short lines, most of them one line again and again, in few
// words: the texts where a diff's choice between equal lines and words decides what a merge
// would lose.
enum class TextKind { Prose, RepeatedLines, ListItems, Refrains };

// Makes seeded texts and edits them the way writers do: words and phrases changed, lines and
// blocks deleted, replaced, inserted, duplicated and moved.
class Writer {
public:
    explicit Writer(quint32 seed)
        : m_random(seed) {}

    Document base(TextKind kind) {
        Document document;
        QList<Line> pool;
        for (int i = 0; i < (kind == TextKind::Refrains ? 1 : 3); ++i)
            pool.append(newLine(kind, false));
        const int lines = kind == TextKind::Refrains ? number(2, 4) : number(4, 24);
        for (int i = 0; i < lines; ++i) {
            if ((kind == TextKind::RepeatedLines && chance(0.5)) ||
                (kind == TextKind::Refrains && chance(0.6)))
                document.append(copyOf(pool[number(0, int(pool.size()) - 1)], false));
            else
                document.append(newLine(kind, false));
        }
        return document;
    }

    Document edited(Document document, TextKind kind) {
        const int edits = number(1, kind == TextKind::Refrains ? 2 : 4);
        for (int i = 0; i < edits; ++i)
            edit(document, kind);
        return document;
    }

private:
    int number(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    Word newWord(TextKind kind, bool written) {
        const int words = kind == TextKind::Refrains ? 4 : int(Vocabulary.size());
        QString text = Vocabulary[number(0, words - 1)];
        if (written)
            text[0] = text[0].toUpper();
        if (chance(0.1))
            text += QLatin1Char('.');
        return {text, m_nextId++};
    }

    Line newLine(TextKind kind, bool written) {
        Line line;
        if (kind == TextKind::ListItems)
            line.append({written ? QStringLiteral("*") : QStringLiteral("-"), m_nextId++});
        const int words = kind == TextKind::Prose      ? number(3, 14)
                          : kind == TextKind::Refrains ? number(1, 2)
                                                       : number(1, 6);
        for (int i = 0; i < words; ++i)
            line.append(newWord(kind, written));
        return line;
    }

    // The same words again; written by an edit, they are capitalised like every new word.
    Line copyOf(const Line &line, bool written) {
        Line copy;
        for (const Word &word : line) {
            QString text = word.text;
            if (written && text == QLatin1String("-"))
                text = QStringLiteral("*");
            else if (written)
                text[0] = text[0].toUpper();
            copy.append({text, m_nextId++});
        }
        return copy;
    }

    void edit(Document &document, TextKind kind) {
        if (document.isEmpty()) {
            document.append(newLine(kind, true));
            return;
        }
        const int at = number(0, int(document.size()) - 1);
        const int block = std::min(number(1, 4), int(document.size()) - at);
        Line &line = document[at];
        switch (number(0, 7)) {
        case 0: // words inserted into a line
            for (int n = number(1, 3), position = number(0, int(line.size())); n > 0; --n)
                line.insert(position, newWord(kind, true));
            break;
        case 1: // words deleted
            if (!line.isEmpty())
                line.remove(number(0, int(line.size()) - 1), 1);
            break;
        case 2: { // a phrase rewritten
            if (line.isEmpty())
                break;
            const int from = number(0, int(line.size()) - 1);
            const int count = std::min(number(1, 4), int(line.size()) - from);
            line.remove(from, count);
            for (int n = number(1, 4); n > 0; --n)
                line.insert(from, newWord(kind, true));
            break;
        }
        case 3: // a word retyped
            if (!line.isEmpty()) {
                Word &word = line[number(0, int(line.size()) - 1)];
                word = {word.text + QStringLiteral("S"), m_nextId++};
            }
            break;
        case 4: // a block of lines deleted
            document.remove(at, block);
            break;
        case 5: // a block of lines replaced
            document.remove(at, block);
            for (int n = number(1, 4); n > 0; --n)
                document.insert(at, newLine(kind, true));
            break;
        case 6: // new lines
            for (int n = number(1, 3); n > 0; --n)
                document.insert(number(0, int(document.size())), newLine(kind, true));
            break;
        default: // a line written again somewhere
            document.insert(number(0, int(document.size())), copyOf(line, true));
            break;
        }
    }

    std::mt19937 m_random;
    int m_nextId = 1;
};

QSet<int> idsOf(const Document &document) {
    QSet<int> ids;
    for (const Line &line : document) {
        for (const Word &word : line)
            ids.insert(word.id);
    }
    return ids;
}

bool hasLetter(const QString &text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The words of `side` that the merge must keep (those of the base the other side kept too, and
// those `side` wrote), in their order. List marks are no words: which of two equal marks a diff
// keeps is its own choice.
QStringList wordsToKeep(const Document &side, const QSet<int> &baseIds, const QSet<int> &otherIds) {
    QStringList words;
    for (const Line &line : side) {
        for (const Word &word : line) {
            if (hasLetter(word.text) && (!baseIds.contains(word.id) || otherIds.contains(word.id)))
                words.append(word.text);
        }
    }
    return words;
}

// The first of `words` missing from `merged` in order, or an empty string.
QString firstMissing(const QStringList &words, const QStringList &merged) {
    qsizetype at = 0;
    for (const QString &word : words) {
        while (at < merged.size() && merged[at] != word)
            ++at;
        if (at == merged.size())
            return word;
        ++at;
    }
    return {};
}

} // namespace

class SafeMergeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void merges_data();
    void merges();
    void exactMergeRefusesOverlappingEdits();
    void acceptedMergesKeepEveryWord_data();
    void acceptedMergesKeepEveryWord();
};

void SafeMergeTest::merges_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("target");
    // A null merged text: a conflict.
    QTest::addColumn<QString>("merged");

    const QString lines = QStringLiteral("The river ran past the mill.\n"
                                         "In winter the lantern burned all night.\n"
                                         "Nobody remembered the letter.\n"
                                         "The captain whispered a promise.\n");
    QTest::newRow("disjoint edits") << lines
                                    << QStringLiteral("The river ran quietly past the mill.\n"
                                                      "In winter the lantern burned all night.\n"
                                                      "Nobody remembered the letter.\n"
                                                      "The captain whispered a promise.\n")
                                    << QStringLiteral("The river ran past the mill.\n"
                                                      "In winter the lantern burned all night.\n"
                                                      "Nobody remembered the old letter.\n"
                                                      "The captain whispered a promise.\n")
                                    << QStringLiteral("The river ran quietly past the mill.\n"
                                                      "In winter the lantern burned all night.\n"
                                                      "Nobody remembered the old letter.\n"
                                                      "The captain whispered a promise.\n");
    QTest::newRow("the same edit on both sides, and one more")
        << lines
        << QStringLiteral("The river ran past the old mill.\n"
                          "In winter the lantern burned till dawn.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QStringLiteral("The river ran past the old mill.\n"
                          "In winter the lantern burned all night.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QStringLiteral("The river ran past the old mill.\n"
                          "In winter the lantern burned till dawn.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n");
    QTest::newRow("edits on neighbouring lines")
        << lines
        << QStringLiteral("The river ran past the mill.\n"
                          "In winter the old lantern burned all night.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QStringLiteral("The river ran past the mill.\n"
                          "In winter the lantern burned all night.\n"
                          "Nobody remembered it.\n"
                          "The captain whispered a promise.\n")
        << QStringLiteral("The river ran past the mill.\n"
                          "In winter the old lantern burned all night.\n"
                          "Nobody remembered it.\n"
                          "The captain whispered a promise.\n");
    QTest::newRow("a line ended here, a line added after it there")
        << QStringLiteral("caf\u00E9\n") << QStringLiteral("caf\u00E9\nsecond\n")
        << QStringLiteral("caf\u00E9 \u0142\n") << QStringLiteral("caf\u00E9 \u0142\nsecond\n");
    QTest::newRow("words of one line deleted on both sides, apart")
        << QStringLiteral("one two three four five six seven\n")
        << QStringLiteral("one three four five six seven\n")
        << QStringLiteral("one two three four five seven\n")
        << QStringLiteral("one three four five seven\n");
    // The same line written twice in a row, found by each side's diff at another place.
    QTest::newRow("a repeated line added on both sides")
        << QStringLiteral("The start.\nx\ny\nThe end.\n")
        << QStringLiteral("The start.\nx\ny\ny\nThe end.\n")
        << QStringLiteral("The new start.\nx\ny\ny\nThe end.\n")
        << QStringLiteral("The new start.\nx\ny\ny\nThe end.\n");
    // The edit after it changed the context of the patch: the merge cannot tell that the line is
    // already there and would add it again; kept whole on both sides instead.
    QTest::newRow("a repeated line added on both sides, an edit just after it")
        << QStringLiteral("The start.\nx\ny\nThe end.\n")
        << QStringLiteral("The start.\nx\ny\ny\nThe end.\n")
        << QStringLiteral("The start.\nx\ny\ny\nThe new end.\n") << QString();
    QTest::newRow("a change the target holds, longer than the matcher's width")
        << lines
        << QStringLiteral("The river ran past the mill.\n"
                          "A storm came in from the sea and nobody slept in the harbour town.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QStringLiteral("The river ran past the mill.\n"
                          "A storm came in from the sea and nobody slept in the harbour town.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise to his sister.\n")
        << QStringLiteral("The river ran past the mill.\n"
                          "A storm came in from the sea and nobody slept in the harbour town.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise to his sister.\n");

    // One side deleted a line, the other replaced it: the fuzzy merge also took the untouched
    // lines above it away, in both directions alike.
    QTest::newRow("a line deleted here and replaced there")
        << QStringLiteral("are\nlantern winter\nquietly winter\nwinter window winter\n"
                          "letter remembered\nit\nfrom it this\non window as\nremembered and\n"
                          "they\n")
        << QStringLiteral("are\nlantern winter\nquietly winter\nletter remembered\nit\n"
                          "from it this\non window as\nremembered and\nthey\n")
        << QStringLiteral("are\nlantern winter\nquietly winter\nthis remembered the\nfrom a\n"
                          "it on\nat\nfor on\nwas it\nletter remembered\nit\nfrom it this\n"
                          "on window as\nremembered and\nthey\n")
        << QString();
    QTest::newRow("the same words rewritten differently")
        << QStringLiteral("The meeting is on Monday morning at the office.")
        << QStringLiteral("The meeting is on Friday evening at the office.")
        << QStringLiteral("The meeting is on Tuesday afternoon at the office.") << QString();
    QTest::newRow("different lines added at the same place")
        << lines << lines + QStringLiteral("Mine.\n") << lines + QStringLiteral("Theirs.\n")
        << QString();
    QTest::newRow("both wrote into an empty text")
        << QString() << QStringLiteral("mine\n") << QStringLiteral("theirs\n") << QString();
    QTest::newRow("words added inside a phrase the other side deleted")
        << QStringLiteral("Keep this. Then a long and winding sentence. Keep that.")
        << QStringLiteral("Keep this. Keep that.")
        << QStringLiteral("Keep this. Then a long, very long and winding sentence. Keep that.")
        << QString();
    // Which of the two the deletion took, and so where the new line goes, would be a guess.
    QTest::newRow("overlapping deletions of lines")
        << lines
        << QStringLiteral("The river ran past the mill.\nThe captain whispered a promise.\n")
        << QStringLiteral("The river ran past the mill.\nNobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QString();
    QTest::newRow("a line deleted next to a line added")
        << lines
        << QStringLiteral("The river ran past the mill.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QStringLiteral("The river ran past the mill.\n"
                          "In winter the lantern burned all night.\n"
                          "Snow fell on the harbour.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QString();
    QTest::newRow("a word retyped here, deleted there")
        << QStringLiteral("- lantern\n- garden\n") << QStringLiteral("- lanterns\n- garden\n")
        << QStringLiteral("- \n- garden\n") << QString();
    QTest::newRow("a block deleted here and rewritten there")
        << lines
        << QStringLiteral("The river ran past the mill.\nThe captain whispered a promise.\n")
        << QStringLiteral("The river ran past the mill.\n"
                          "In winter the lantern burned till dawn.\n"
                          "Nobody remembered the letter.\n"
                          "The captain whispered a promise.\n")
        << QString();

    // Where equal lines and words stand, each side's diff chooses among them, and the merge
    // cannot tell which one a side changed. Each row below is a conflict that one of the merge's
    // rules finds; without that rule the merge would drop or move a line one side kept.
    // The text between the two sides' edits stands twice (an edit could be at either copy).
    QTest::newRow("a line added above equal lines and one of them deleted, the other rewritten")
        << QStringLiteral("winter\nin winter\nin winter\n")
        << QStringLiteral("Winter\nwinter\nin winter\n")
        << QStringLiteral("winter\nin winter\nSpring\n") << QString();
    // The text between the edits stands once as a whole, but each of its lines stands again: the
    // words the shortening took could be on a line the other side deleted.
    QTest::newRow("lines of a refrain deleted here, the last one shortened there")
        << QStringLiteral("rain falls\nrain falls\ninto the rain\nrain falls\ninto the rain\n")
        << QStringLiteral("rain\nrain falls\ninto the rain\n")
        << QStringLiteral("rain falls\nrain falls\ninto the rain\nrain falls\ninto the\n")
        << QString();
    // The line between the edits stands once in the base but twice on the side that wrote it
    // again: which of the two the other side shortened is a guess. (Both ways round: the rule
    // holds on each side.)
    QTest::newRow("a line shortened here, written again there and the next line rewritten")
        << QStringLiteral("Sing the chorus\nthen rest\n")
        << QStringLiteral("Sing chorus\nthen rest\n")
        << QStringLiteral("Sing the chorus\nSing the chorus\nand again\nThen sleep\n") << QString();
    QTest::newRow("a line written again here and the next line rewritten, shortened there")
        << QStringLiteral("Sing the chorus\nthen rest\n")
        << QStringLiteral("Sing the chorus\nSing the chorus\nand again\nThen sleep\n")
        << QStringLiteral("Sing chorus\nthen rest\n") << QString();
    // Which of the three lines is the one the other side shortened is a guess.
    QTest::newRow("a line written twice more here, shortened there")
        << QStringLiteral("Chorus\nsing it again\n")
        << QStringLiteral("Chorus\nsing it again\nsing it again\nsing it again\n")
        << QStringLiteral("Chorus\nsing it\n") << QString();
    // "Yes" may be the first line retyped, or a line written above the pair whose second line
    // then became "maybe", which the other side changed too.
    QTest::newRow("two equal lines, the second changed here, both rewritten there")
        << QStringLiteral("yes\nyes\n") << QStringLiteral("yes\nno\n")
        << QStringLiteral("Yes\nyes\nmaybe\n") << QString();
    // "Thank You" may be a line written above the pair, whose second line went: the line added
    // after the first "thank you" would then follow the "thank you" this side kept.
    QTest::newRow("one of two equal lines capitalised here, a line added after the first there")
        << QStringLiteral("Dear Ann,\nthank you\nthank you\nLove\n")
        << QStringLiteral("Dear Ann,\nThank You\nthank you\nLove\n")
        << QStringLiteral("Dear Ann,\nthank you\nfor the letter\nthank you\nLove\n") << QString();
    // The line after the rewritten one is its twin: the rewrite could be of either.
    QTest::newRow("one of two equal lines rewritten here, a line added between them there")
        << QStringLiteral("Knock, knock.\nKnock, knock.\n")
        << QStringLiteral("Who?\nKnock, knock.\n")
        << QStringLiteral("Knock, knock.\nWho is there?\nKnock, knock.\n") << QString();
    // Each side deleted one of two equal lines: the same one, or one each?
    QTest::newRow("one of two equal lines deleted on each side, with more")
        << QStringLiteral("Dear Sam,\nthank you.\nthank you.\nLove\n")
        << QStringLiteral("Dear Sam,\nthank you.\n") << QStringLiteral("Dear\nthank you.\nLove\n")
        << QString();
    // The deleted line could as well have been the first "amen" with the "say " after it.
    QTest::newRow("a line deleted that ends with the line before it, lines added around them")
        << QStringLiteral("amen\nsay amen\n") << QStringLiteral("Pray\namen\nPray\nsay amen\n")
        << QStringLiteral("amen\n") << QString();
    // On one line, the added line could as well come after the words the other side kept
    // there: "Cold Winter" may be a line written above, and "winter" and the second mark cut.
    QTest::newRow("a line added between list items, the items rewritten across it")
        << QStringLiteral("- cold winter\n- garden\n")
        << QStringLiteral("- cold winter\nSpring\n- garden\n")
        << QStringLiteral("Cold Winter\n- cold\ngarden\n") << QString();
    // A deletion that holds the words of the kept text next to it, in a row, could as well have
    // taken that text and kept their copy: the other side's edit there could be of a line or word
    // that was deleted. "and the" deleted after "and" may be "and" deleted and the " the" after it.
    QTest::newRow("a line rewritten here, the next line that starts with it deleted there")
        << QStringLiteral("and\nand the\n") << QStringLiteral("Of The Of To\nand the\n")
        << QStringLiteral("and\n") << QString();
    // The copy need not be where the deletion starts: "rain" with the two lines after it deleted.
    QTest::newRow("lines deleted that hold the line before them here, that line retyped there")
        << QStringLiteral("rain\nfalls\nrain softly\n") << QStringLiteral("rain\n")
        << QStringLiteral("rainy\nfalls\nrain softly\n") << QString();
    // The kept text after an edit, lines long, and its copy at the start of the rewritten words:
    // the line the other side changed may be one this side deleted.
    QTest::newRow("lines rewritten here up to a repeated pair, the last line of it changed there")
        << QStringLiteral("Sing\nrest\nthe Sing\nrest\n") << QStringLiteral("Now Sing\nrest\n")
        << QStringLiteral("Sing\nrest\nthe Sing\nsleep\n") << QString();
    QTest::newRow("a word put before a line here, the lines above rewritten there up to its twin")
        << QStringLiteral("one\ntwo two\ntwo one\ntwo two\n")
        << QStringLiteral("one\ntwo two\ntwo one\nthree two two\n")
        << QStringLiteral("Four Five one\ntwo two\n") << QString();
    // The patch's context finds the new line inside the other side's edit; the exact merge of the
    // two sides' edits puts it after the line, and the two disagree.
    QTest::newRow("a line added after a line the other side lengthened")
        << QStringLiteral("Shopping\n") << QStringLiteral("Shopping\nBread\n")
        << QStringLiteral("Shopping list\n") << QString();
}

void SafeMergeTest::merges() {
    QFETCH(QString, base);
    QFETCH(QString, changed);
    QFETCH(QString, target);
    QFETCH(QString, merged);
    const MergeResult result = safeMerge(base, changed, target);
    if (merged.isNull()) {
        QVERIFY2(!result.clean, qPrintable(result.text));
        QCOMPARE(result.text, target);
    } else {
        QVERIFY(result.clean);
        QCOMPARE(result.text, merged);
    }
}

// Edits of the two sides that overlap cannot both be applied, whatever stands around them: the
// exact merge has none, rather than one side's edit and the other's with the text between them
// twice. (The merged text must equal the exact merge, so this is where the rule shows.)
void SafeMergeTest::exactMergeRefusesOverlappingEdits() {
    const QString base = QStringLiteral("- a b\n- c d\n- e f\n");
    const QString ours = QStringLiteral("- a b\n- e f\n");
    const QString theirs = QStringLiteral("- a X d\n- e f\n");
    const BasicPatcher<char16_t> patcher;
    const BasicEditMerge<char16_t> edits(narrowView(base), narrowView(ours), narrowView(theirs));
    const auto ourEdits = edits.editsOf(patcher.cleanDiff(narrowView(base), narrowView(ours)));
    const auto theirEdits = edits.editsOf(patcher.cleanDiff(narrowView(base), narrowView(theirs)));
    QCOMPARE(ourEdits.size(), std::size_t(1));
    QCOMPARE(theirEdits.size(), std::size_t(1));
    QVERIFY(theirEdits.front().start < ourEdits.front().start &&
            ourEdits.front().start < theirEdits.front().end);
    QVERIFY(!edits.merge(ourEdits, theirEdits));
    QVERIFY(!edits.merge(theirEdits, ourEdits));
}

void SafeMergeTest::acceptedMergesKeepEveryWord_data() {
    QTest::addColumn<int>("kindNumber");
    QTest::addColumn<int>("cases");
    QTest::addColumn<int>("seed");
    QTest::newRow("prose") << int(TextKind::Prose) << 1000 << 20261215;
    QTest::newRow("repeated lines") << int(TextKind::RepeatedLines) << 1000 << 20261215;
    // A merge that would drop or move a line both sides kept is rare: a few in 20,000 refrains
    // for most of the merge's rules, fewer among list items for the line break between edits.
    // These seeds are ones whose cases include, for each rule, a merge that only it refuses;
    // an anchor line that stands twice on one side needs a line written again word for word,
    // which these texts have only by chance (the rows above show that rule).
    QTest::newRow("list items") << int(TextKind::ListItems) << 1000 << 110;
    QTest::newRow("refrains") << int(TextKind::Refrains) << 20000 << 269;
    // A deletion that holds a copy of the kept words next to it, the other side's edit on them,
    // is rarer still (about two in a million refrains); this seed has one among its first cases.
    QTest::newRow("refrains, words deleted next to their copy")
        << int(TextKind::Refrains) << 1000 << 853;
}

// Seeded random edits on both sides of seeded texts: whenever a merge is accepted, every word of
// the base that both sides kept and every word either side wrote is in it, in each side's order.
// KELVORA_SAFEMERGE_SEED and KELVORA_SAFEMERGE_CASES change the run.
void SafeMergeTest::acceptedMergesKeepEveryWord() {
    QFETCH(int, kindNumber);
    QFETCH(int, cases);
    QFETCH(int, seed);
    const auto kind = static_cast<TextKind>(kindNumber);
    bool seedSet = false;
    const int seedAsked = qEnvironmentVariableIntValue("KELVORA_SAFEMERGE_SEED", &seedSet);
    const int casesAsked = qEnvironmentVariableIntValue("KELVORA_SAFEMERGE_CASES");
    int accepted = 0;
    const int total = casesAsked > 0 ? casesAsked : cases;
    for (int n = 0; n < total; ++n) {
        const quint32 caseSeed =
            quint32(seedSet ? seedAsked : seed) * 7919u + quint32(n) * 3u + quint32(kindNumber);
        Writer writer(caseSeed);
        const Document base = writer.base(kind);
        const Document ours = writer.edited(base, kind);
        const Document theirs = writer.edited(base, kind);
        const MergeResult result = safeMerge(render(base), render(ours), render(theirs));
        if (!result.clean) {
            QCOMPARE(result.text, render(theirs));
            continue;
        }
        ++accepted;
        QStringList merged =
            result.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        merged.removeIf([](const QString &word) { return !hasLetter(word); });
        const QSet<int> baseIds = idsOf(base);
        for (const auto &[side, other] : {std::pair{&ours, &theirs}, std::pair{&theirs, &ours}}) {
            const QString missing =
                firstMissing(wordsToKeep(*side, baseIds, idsOf(*other)), merged);
            if (!missing.isEmpty())
                qWarning().noquote() << "base:\n"
                                     << render(base) << "ours:\n"
                                     << render(ours) << "theirs:\n"
                                     << render(theirs) << "merged:\n"
                                     << result.text;
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QStringLiteral("case %1: \"%2\" lost").arg(caseSeed).arg(missing)));
        }
    }
    // Both outcomes are common, or the test proves nothing.
    QVERIFY2(accepted > total / 20 && accepted < total * 19 / 20,
             qPrintable(QStringLiteral("%1 of %2 merges accepted").arg(accepted).arg(total)));
}

QTEST_GUILESS_MAIN(SafeMergeTest)
#include "tst_safemerge.moc"
