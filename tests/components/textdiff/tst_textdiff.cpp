#include "components/textdiff/DiffCleanup.h"
#include "components/textdiff/LineCoder.h"
#include "components/textdiff/Match.h"
#include "components/textdiff/SplitText.h"
#include "components/textdiff/TextDiff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <map>
#include <random>
#include <type_traits>

using namespace textdiff;

namespace {

constexpr int DefaultSeed = 20261214;
constexpr int DefaultCaseCount = 2500;

int environmentNumber(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

Options untimed() {
    Options options;
    options.diffTimeout = 0;
    return options;
}

// The texts of a case as code points, or as UTF-16 units when they hold no surrogates.
template <typename Char>
BasicText<Char> textOf(const QString &string) {
    if constexpr (std::is_same_v<Char, char16_t>)
        return NarrowText(narrowView(string));
    else
        return toText(string);
}

template <typename Char>
BasicDiffs<Char> diffsFromJson(const QJsonArray &array) {
    BasicDiffs<Char> diffs;
    for (const QJsonValue &value : array) {
        const QJsonArray pair = value.toArray();
        diffs.push_back(
            {static_cast<Operation>(pair.at(0).toInt()), textOf<Char>(pair.at(1).toString())});
    }
    return diffs;
}

template <typename Char>
QString describe(const BasicDiffs<Char> &diffs) {
    QJsonArray array;
    for (const BasicDiff<Char> &diff : diffs)
        array.append(QJsonArray{static_cast<int>(diff.operation), toQString(diff.text)});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Compares one reference case with our answers, computed on texts of `Char`; returns what
// differs, or an empty string.
template <typename Char>
QString compareCase(const QJsonObject &reference) {
    const Options options = untimed();
    const BasicText<Char> oldText = textOf<Char>(reference[QStringLiteral("old")].toString());
    const BasicText<Char> newText = textOf<Char>(reference[QStringLiteral("new")].toString());
    const BasicText<Char> third = textOf<Char>(reference[QStringLiteral("third")].toString());

    const BasicDiffs<Char> diffs = BasicDiffer<Char>(options).diff(oldText, newText, true);
    const BasicDiffs<Char> expectedDiffs =
        diffsFromJson<Char>(reference[QStringLiteral("diffs")].toArray());
    if (diffs != expectedDiffs)
        return QStringLiteral("diff\n ours: %1\n reference: %2")
            .arg(describe(diffs), describe(expectedDiffs));

    BasicDiffs<Char> semantic = diffs;
    DiffCleanup::semantic(semantic);
    const BasicDiffs<Char> expectedSemantic =
        diffsFromJson<Char>(reference[QStringLiteral("semantic")].toArray());
    if (semantic != expectedSemantic)
        return QStringLiteral("semantic clean-up\n ours: %1\n reference: %2")
            .arg(describe(semantic), describe(expectedSemantic));

    const BasicPatcher<Char> patcher(options);
    const BasicPatches<Char> patches = patcher.make(oldText, newText);
    const Patches widePatches = convertPatches<char32_t>(patches);
    const QString patchText = PatchText::toText(widePatches);
    if (patchText != reference[QStringLiteral("patches")].toString())
        return QStringLiteral("patch text\n ours: %1\n reference: %2")
            .arg(patchText, reference[QStringLiteral("patches")].toString());
    platform::Error error;
    if (PatchText::fromText(patchText, &error) != widePatches || error)
        return QStringLiteral("patch text does not parse back: %1").arg(error.description());

    const BasicPatchResult<Char> applied = patcher.apply(patches, third);
    QJsonArray flags;
    for (bool flag : applied.applied)
        flags.append(flag);
    if (toQString(applied.text) != reference[QStringLiteral("applied")].toString() ||
        flags != reference[QStringLiteral("flags")].toArray())
        return QStringLiteral("apply\n ours: %1 %2\n reference: %3 %4")
            .arg(toQString(applied.text),
                 QString::fromUtf8(QJsonDocument(flags).toJson(QJsonDocument::Compact)),
                 reference[QStringLiteral("applied")].toString(),
                 QString::fromUtf8(QJsonDocument(reference[QStringLiteral("flags")].toArray())
                                       .toJson(QJsonDocument::Compact)));

    const Index found = BasicMatcher<Char>(options).match(
        BasicSplitText<Char>(third), textOf<Char>(reference[QStringLiteral("pattern")].toString()),
        reference[QStringLiteral("location")].toInt());
    if (found != reference[QStringLiteral("match")].toInt())
        return QStringLiteral("match\n ours: %1\n reference: %2")
            .arg(found)
            .arg(reference[QStringLiteral("match")].toInt());
    return {};
}

// Both ways of holding text (code points, and UTF-16 units where there are no surrogates).
QString compareCase(const QJsonObject &reference) {
    const QString difference = compareCase<char32_t>(reference);
    if (!difference.isEmpty())
        return difference;
    for (const char *key : {"old", "new", "third", "pattern"}) {
        if (hasSurrogates(reference[QLatin1String(key)].toString()))
            return {};
    }
    const QString narrowDifference = compareCase<char16_t>(reference);
    return narrowDifference.isEmpty() ? QString()
                                      : QStringLiteral("UTF-16 units: ") + narrowDifference;
}

Patch singlePatch(const QString &patchText) {
    platform::Error error;
    const Patches patches = PatchText::fromText(patchText, &error);
    if (error || patches.size() != 1)
        qFatal("bad fixture patch");
    return patches.front();
}

} // namespace

class TextDiffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesReferenceImplementation();
    void merge_data();
    void merge();
    void keepsCharactersWhole_data();
    void keepsCharactersWhole();
    void longChanges();
    void deadlineBoundsDiff();
    void malformedPatchText_data();
    void malformedPatchText();
    void matchUsesStringIndexes();
    void searchesAgreeWithPlainSearch_data();
    void searchesAgreeWithPlainSearch();
    void commonEndsFindSurrogatesAnywhere_data();
    void commonEndsFindSurrogatesAnywhere();
    void lineCodesFollowFirstAppearance_data();
    void lineCodesFollowFirstAppearance();
    void gapTextReadInPlace_data();
    void gapTextReadInPlace();
};

// Diffs, clean-ups, patch text, patch application and fuzzy matching give exactly the answers of
// the reference module on seeded random cases. KELVORA_TEXTDIFF_SEED, KELVORA_TEXTDIFF_CASES and
// KELVORA_TEXTDIFF_FIRST (index of the first case) change the run.
void TextDiffTest::matchesReferenceImplementation() {
    const int seed = environmentNumber("KELVORA_TEXTDIFF_SEED", DefaultSeed);
    const int caseCount = environmentNumber("KELVORA_TEXTDIFF_CASES", DefaultCaseCount);
    const int firstCase = environmentNumber("KELVORA_TEXTDIFF_FIRST", 0);
    const QString script = qEnvironmentVariable("KELVORA_SOURCE_DIR") +
                           QStringLiteral("/tests/components/textdiff/oracle.py");
    QProcess oracle;
    oracle.start(
        QStringLiteral("/usr/bin/python3"),
        {script, QString::number(seed), QString::number(caseCount), QString::number(firstCase)});
    QVERIFY2(oracle.waitForStarted(), "cannot start /usr/bin/python3");

    int compared = 0;
    QStringList failures;
    QByteArray pending;
    const auto consumeLines = [&] {
        pending += oracle.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const QJsonObject reference = QJsonDocument::fromJson(line).object();
            const QString difference = compareCase(reference);
            ++compared;
            if (!difference.isEmpty() && failures.size() < 2)
                failures << QStringLiteral("KELVORA_TEXTDIFF_SEED=%1 KELVORA_TEXTDIFF_FIRST=%2 "
                                           "KELVORA_TEXTDIFF_CASES=1 (%3): %4\n inputs: %5")
                                .arg(seed)
                                .arg(reference[QStringLiteral("index")].toInt())
                                .arg(reference[QStringLiteral("kind")].toString(), difference,
                                     QString::fromUtf8(
                                         QJsonDocument(QJsonObject{{"old", reference["old"]},
                                                                   {"new", reference["new"]},
                                                                   {"third", reference["third"]}})
                                             .toJson(QJsonDocument::Compact)));
        }
    };
    while (oracle.state() != QProcess::NotRunning) {
        oracle.waitForReadyRead(1000);
        consumeLines();
    }
    consumeLines();
    QVERIFY2(oracle.exitStatus() == QProcess::NormalExit && oracle.exitCode() == 0,
             oracle.readAllStandardError().constData());
    QCOMPARE(compared, caseCount);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n\n"))));
}

void TextDiffTest::merge_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("clean");

    const QString base =
        QStringLiteral("The river ran past the mill.\nIn winter the lantern burned all night.\n"
                       "Nobody remembered the letter.\n");
    QTest::newRow("unchanged") << base << base << base << base << true;
    QTest::newRow("only the target changed")
        << base << base << QStringLiteral("Short.\n") << QStringLiteral("Short.\n") << true;
    QTest::newRow("disjoint edits")
        << base
        << QStringLiteral("The river ran quietly past the mill.\nIn winter the lantern burned "
                          "all night.\nNobody remembered the letter.\n")
        << QStringLiteral("The river ran past the mill.\nIn winter the lantern burned all "
                          "night.\nNobody remembered the old letter.\n")
        << QStringLiteral("The river ran quietly past the mill.\nIn winter the lantern burned "
                          "all night.\nNobody remembered the old letter.\n")
        << true;
    QTest::newRow("same region edited on both sides")
        << QStringLiteral("The meeting is on Monday morning at the office, bring the letter.")
        << QStringLiteral("The meeting is on Friday evening at the office, bring the letter.")
        << QStringLiteral("The meeting is on Tuesday afternoon at the office, bring the letter.")
        << QStringLiteral("The meeting is on Tuesday afternoon at the office, bring the letter.")
        << false;
    // Nothing to anchor the change to: both texts are kept, nothing is lost.
    QTest::newRow("base empty, different texts")
        << QString() << QStringLiteral("Local words.") << QStringLiteral("Server words.")
        << QStringLiteral("Local words.Server words.") << true;
    QTest::newRow("base empty, same text")
        << QString() << QStringLiteral("Same words.") << QStringLiteral("Same words.")
        << QStringLiteral("Same words.") << true;
    QTest::newRow("same insertion on both sides")
        << base
        << QStringLiteral("The river ran past the old mill.\nIn winter the lantern "
                          "burned all night.\nNobody remembered the letter.\n")
        << QStringLiteral("The river ran past the old mill.\nIn winter the lantern burned all "
                          "night.\nNobody remembered the letter. The end.\n")
        << QStringLiteral("The river ran past the old mill.\nIn winter the lantern burned all "
                          "night.\nNobody remembered the letter. The end.\n")
        << true;
    QTest::newRow("same insertion and another edit")
        << base
        << QStringLiteral("The river ran past the old mill.\nIn winter the lantern "
                          "burned till dawn.\nNobody remembered the letter.\n")
        << QStringLiteral("The river ran past the old mill.\nIn winter the lantern burned all "
                          "night.\nNobody remembered the letter.\n")
        << QStringLiteral("The river ran past the old mill.\nIn winter the lantern burned till "
                          "dawn.\nNobody remembered the letter.\n")
        << true;
    QTest::newRow("same deletion on both sides")
        << base << QStringLiteral("The river ran past the mill.\nNobody remembered the letter.\n")
        << QStringLiteral("The river ran past the mill.\nNobody remembered the letter.\n")
        << QStringLiteral("The river ran past the mill.\nNobody remembered the letter.\n") << true;
    // Longer than the matcher's width: the patch is split, and each piece on its own no longer
    // sees that the whole change is already there.
    const QString storm =
        QStringLiteral("The river ran past the mill.\nA storm came in from the sea and nobody "
                       "slept in the harbour town that night.\nNobody remembered the letter.\n");
    QTest::newRow("long change the target already holds")
        << base << storm << storm + QStringLiteral("The end.\n")
        << storm + QStringLiteral("The end.\n") << true;
    QTest::newRow("long change the target already holds, edited beside it")
        << base << storm
        << QStringLiteral("The river ran past the old mill.\nA storm came in from the sea and "
                          "nobody slept in the harbour town that night.\nNobody remembered the "
                          "letter.\n")
        << QStringLiteral("The river ran past the old mill.\nA storm came in from the sea and "
                          "nobody slept in the harbour town that night.\nNobody remembered the "
                          "letter.\n")
        << true;
    // Applied a second time, the pieces of the change also took words around it away.
    const QString rewritten = QStringLiteral(
        "morning lantern river quietly.\nsilencein and that and in river it.\nthat winter "
        "quietly.\ngarden quietly the er.\nwas morning quietly in to a quietly of letter\n");
    QTest::newRow("long rewrite the target already holds")
        << QStringLiteral("morning lantern river quietly.\nsilence letter the that and a river.\n"
                          "was morning quietly in to a quietly of letter\n")
        << rewritten << QString(rewritten).replace(QStringLiteral("was"), QStringLiteral("a was"))
        << QString(rewritten).replace(QStringLiteral("was"), QStringLiteral("a was")) << true;
}

void TextDiffTest::merge() {
    QFETCH(QString, base);
    QFETCH(QString, changed);
    QFETCH(QString, target);
    const MergeResult result = merge3(base, changed, target);
    QTEST(result.text, "merged");
    QTEST(result.clean, "clean");
}

// Hunks, contexts and fuzzy matches never cut a character outside the Basic Multilingual Plane
// in two, even where the UTF-16 halves of neighbouring characters are alike.
void TextDiffTest::keepsCharactersWhole_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("target");

    // U+1F600 and U+1F601 share their high surrogate.
    const QString grin = QString::fromUcs4(U"\U0001F600");
    const QString beam = QString::fromUcs4(U"\U0001F601");
    QTest::newRow("replaced emoji")
        << QStringLiteral("a%1b").arg(grin) << QStringLiteral("a%1b").arg(beam)
        << QStringLiteral("xx a%1b yy").arg(grin);
    QTest::newRow("emoji at both ends")
        << grin + QStringLiteral(" middle ") + beam << beam + QStringLiteral(" middle ") + grin
        << grin + QStringLiteral(" middle! ") + beam;
    QTest::newRow("emoji runs") << grin.repeated(40) << grin.repeated(20) + beam + grin.repeated(19)
                                << grin.repeated(41);
}

void TextDiffTest::keepsCharactersWhole() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, target);

    const auto isWhole = [](const QString &text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return false;
        }
        return true;
    };
    for (const Change &change : diff(oldText, newText))
        QVERIFY2(isWhole(change.text), qPrintable(change.text));
    const Patches patches = makePatches(oldText, newText);
    QVERIFY(!patches.empty());
    const QString patchText = PatchText::toText(patches);
    QVERIFY(!patchText.contains(QStringLiteral("%ED%A0"))); // no encoded surrogate halves
    QCOMPARE(applyPatches(patches, oldText).text, newText);
    const AppliedPatches applied = applyPatches(patches, target);
    QVERIFY(isWhole(applied.text));
}

// Changes longer than the matcher's width are split into several patches and still apply, also
// fuzzily; a long deletion whose text no longer matches is refused rather than forced.
void TextDiffTest::longChanges() {
    const QString start = QStringLiteral("Once upon a time there was a harbour town. ");
    const QString middle = QStringLiteral(
        "Every morning the fishermen left before dawn and every evening they came back with "
        "silver in their nets and stories in their mouths. ");
    const QString end = QStringLiteral("The lighthouse keeper wrote it all down.");
    const QString oldText = start + middle + end;

    const Patches deletion = makePatches(oldText, start + end);
    QCOMPARE(applyPatches(deletion, oldText).text, start + end);
    const QString edited = start + QStringLiteral("Tonight: ") + middle + end;
    QCOMPARE(applyPatches(deletion, edited).text, start + QStringLiteral("Tonight: ") + end);

    // The text to delete was rewritten: the deletion must not take other words with it.
    QString rewritten = middle;
    rewritten.replace(QStringLiteral("fishermen"), QStringLiteral("sailors"))
        .replace(QStringLiteral("silver"), QStringLiteral("nothing"))
        .replace(QStringLiteral("stories"), QStringLiteral("complaints"))
        .replace(QStringLiteral("evening"), QStringLiteral("night"));
    const AppliedPatches refused = applyPatches(deletion, start + rewritten.toUpper() + end);
    QVERIFY(!refused.allApplied());
    QVERIFY(refused.text.contains(end));

    const QString inserted = start + middle + middle + end;
    const Patches insertion = makePatches(oldText, inserted);
    QCOMPARE(applyPatches(insertion, oldText).text, inserted);
}

// A diff with a deadline stops in time and still describes the two texts exactly.
void TextDiffTest::deadlineBoundsDiff() {
    QString a;
    QString b;
    for (int i = 0; i < 60000; ++i) {
        a += QChar(u'a' + char16_t(qint64(i) * 7919 % 13));
        b += QChar(u'a' + char16_t(qint64(i) * 104729 % 11));
    }
    Options options;
    options.diffTimeout = 0.1;
    const auto started = std::chrono::steady_clock::now();
    const Text oldText = toText(a);
    const Text newText = toText(b);
    const Diffs diffs = Differ(options).diff(oldText, newText, false);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    QVERIFY2(elapsed < std::chrono::seconds(5), "the deadline was not kept");
    QCOMPARE(toQString(sourceText(diffs)), a);
    QCOMPARE(toQString(resultText(diffs)), b);
}

void TextDiffTest::malformedPatchText_data() {
    QTest::addColumn<QString>("patchText");
    QTest::newRow("no header") << QStringLiteral(" abc\n");
    QTest::newRow("broken header") << QStringLiteral("@@ -1,3 +1 @\n abc\n");
    QTest::newRow("start 0 with length 1") << QStringLiteral("@@ -0 +1 @@\n a\n");
    QTest::newRow("unknown line mark") << QStringLiteral("@@ -1,3 +1,3 @@\n*abc\n");
    QTest::newRow("cut escape") << QStringLiteral("@@ -1,3 +1,3 @@\n ab%4\n");
    QTest::newRow("not UTF-8") << QStringLiteral("@@ -1 +1 @@\n %FF\n");
    QTest::newRow("lengths disagree") << QStringLiteral("@@ -1,5 +1,3 @@\n abc\n");
    QTest::newRow("huge number") << QStringLiteral("@@ -99999999999999999999 +1 @@\n a\n");
}

void TextDiffTest::malformedPatchText() {
    QFETCH(QString, patchText);
    platform::Error error;
    QVERIFY(PatchText::fromText(patchText, &error).empty());
    QCOMPARE(error.domain(), TextDiffErrorDomain);
    QVERIFY(!error.description().isEmpty());
}

// The QString interface speaks in UTF-16 indexes; the matcher works on code points.
void TextDiffTest::matchUsesStringIndexes() {
    const QString text = QString::fromUcs4(U"\U0001F600\U0001F600 the lantern \U0001F600 lantern");
    const qsizetype second = text.lastIndexOf(QStringLiteral("lantern"));
    QCOMPARE(match(text, QStringLiteral("lantern"), second), second);
    QCOMPARE(match(text, QStringLiteral("lanturn"), second - 1), second);
    QCOMPARE(match(text, QStringLiteral("lantern"), 3), text.indexOf(QStringLiteral("lantern")));
    QCOMPARE(match(text, QStringLiteral("qqqqqqq"), 3), -1);

    const Patch patch = singlePatch(QStringLiteral("@@ -1,3 +1,4 @@\n a\n+%F0%9F%98%80\n bc\n"));
    QCOMPARE(patch.length2, 4);
    QCOMPARE(applyPatches({patch}, QStringLiteral("abc")).text,
             QString::fromUcs4(U"a\U0001F600bc"));
}

void TextDiffTest::gapTextReadInPlace_data() {
    QTest::addColumn<int>("stepBack");
    QTest::addColumn<QString>("surrogateAt");
    // How far back of the last edit the next one may start: within the copied text, or far
    // enough that the rest of the text is copied and a gap takes over.
    QTest::newRow("forward") << 0 << QString();
    QTest::newRow("a little back") << 40 << QString();
    QTest::newRow("far back") << 9000 << QString();
    QTest::newRow("surrogate copied") << 0 << QStringLiteral("copied");
    QTest::newRow("surrogate deleted") << 0 << QStringLiteral("deleted");
    QTest::newRow("surrogate after the edits") << 0 << QStringLiteral("after");
}

// A text edited while it is read in place ends as the same edits make of a plain string, read
// at any point between them, whether edits go forward, step back into the copied text, reach
// into its end or come far back; a source checked for surrogates is refused wherever one is,
// copied, deleted or never reached by an edit.
void TextDiffTest::gapTextReadInPlace() {
    QFETCH(int, stepBack);
    QFETCH(QString, surrogateAt);
    std::mt19937 random(DefaultSeed + stepBack);
    QString source;
    while (source.size() < 30000)
        source += QStringLiteral("the lantern by the harbour window ").at(random() % 34);
    const qsizetype surrogateIndex = surrogateAt == QStringLiteral("copied")    ? 1000
                                     : surrogateAt == QStringLiteral("deleted") ? 2001
                                                                                : 29000;
    if (!surrogateAt.isEmpty())
        source.replace(surrogateIndex, 2, QStringLiteral("\U0001F600"));
    const QString end = QStringLiteral("\x01\x02\x03\x04");
    QString head = end;
    head.reserve(40000);
    using Gap = BasicGapText<char16_t>;
    Gap text(head, narrowView(source), narrowView(end),
             surrogateAt.isEmpty() ? Gap::SourceCheck::None : Gap::SourceCheck::NoSurrogates);
    QString expected = end + source + end;

    Index position = 0;
    // The edit that deletes the surrogate pair, if any, comes first.
    if (surrogateAt == QStringLiteral("deleted")) {
        text.replace(surrogateIndex + 4 - 1, 4, u"xy");
        expected.replace(surrogateIndex + 4 - 1, 4, QStringLiteral("xy"));
        position = surrogateIndex + 4;
    }
    for (int edit = 0; edit < 300 && position < 28000; ++edit) {
        const bool back = stepBack > 0 && random() % 3 == 0;
        const Index start = back ? std::max<Index>(0, position - Index(random() % stepBack))
                                 : position + Index(random() % 60);
        const Index count = random() % 12;
        const QString with = QStringLiteral("quietly ").left(random() % 9);
        text.replace(start, count, narrowView(with));
        expected.replace(start, count, with);
        position = std::max(position, start + length(narrowView(with)));
        // A refused text is not the one given.
        if (text.sourceRefused())
            break;
        QCOMPARE(text.size(), expected.size());
        if (edit % 17 == 0) {
            const Index until = position + 500;
            const BasicSplitText<char16_t> view = text.viewBefore(until);
            QVERIFY(view.size() >= std::min<Index>(until, expected.size()));
            QCOMPARE(toQString(view.slice(0, until)), expected.left(until));
        }
    }
    // An edit that reaches into the end.
    text.replace(expected.size() - 6, 5, u"!");
    expected.replace(expected.size() - 6, 5, QStringLiteral("!"));
    if (surrogateAt.isEmpty())
        QCOMPARE(toQString(text.view().slice(0, text.size())), expected);
    const QString taken = text.take(4);
    if (surrogateAt.isEmpty())
        QCOMPARE(taken, expected.mid(4, expected.size() - 8));
    QCOMPARE(text.sourceRefused(), !surrogateAt.isEmpty());
}

QTEST_GUILESS_MAIN(TextDiffTest)
#include "tst_textdiff.moc"

void TextDiffTest::searchesAgreeWithPlainSearch_data() {
    QTest::addColumn<QString>("alphabet");
    QTest::newRow("one letter") << QStringLiteral("a");
    QTest::newRow("two letters") << QStringLiteral("ab");
    QTest::newRow("prose letters") << QStringLiteral("etaoin shrdlu\n");
    QTest::newRow("non-BMP") << QStringLiteral("x\U0001F600y\U0001F601");
}

// The fast searches (skip tables, block compares, overlap by search) give the answers of a plain
// search on long texts, repetitive ones included, on code points and on UTF-16 units alike.
void TextDiffTest::searchesAgreeWithPlainSearch() {
    QFETCH(QString, alphabet);
    const Text letters = toText(alphabet);
    std::mt19937 random(DefaultSeed);
    const auto randomText = [&](std::size_t size) {
        Text text;
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(letters[random() % letters.size()]);
        return text;
    };
    const Text haystack = randomText(12000);
    // Texts of the Basic Multilingual Plane are also searched as UTF-16 units.
    const bool narrow = !hasWideCharacters(letters);
    const auto narrowed = [](const Text &text) { return NarrowText(text.begin(), text.end()); };
    for (const std::size_t needleLength : {1, 7, 8, 30, 65, 300, 5000}) {
        for (int round = 0; round < 4; ++round) {
            const std::size_t at = random() % (haystack.size() - needleLength);
            // Half the needles are taken from the text, half are random.
            const Text needle = round % 2 == 0 ? Text(TextView(haystack).substr(at, needleLength))
                                               : randomText(needleLength);
            const Index from = static_cast<Index>(random() % 6000);
            const TextView plain(haystack);
            const auto expected = plain.find(needle, static_cast<std::size_t>(from));
            const Index found =
                expected == TextView::npos ? Index(-1) : static_cast<Index>(expected);
            QCOMPARE(textdiff::find(haystack, needle, from), found);
            if (narrow)
                QCOMPARE(textdiff::find(narrowed(haystack), narrowed(needle), from), found);

            const Text longer = needle + haystack.substr(0, at);
            Index overlap = 0;
            for (std::size_t k = std::min(haystack.size(), longer.size()); k > 0; --k) {
                if (plain.substr(haystack.size() - k) == TextView(longer).substr(0, k)) {
                    overlap = static_cast<Index>(k);
                    break;
                }
            }
            QCOMPARE(commonOverlap(haystack, longer), overlap);
            const Text edited = Text(plain.substr(0, at)) + needle + Text(plain.substr(at));
            Index prefix = 0;
            while (prefix < length(edited) && edited[prefix] == haystack[prefix])
                ++prefix;
            QCOMPARE(commonPrefix(haystack, edited), prefix);
            Index suffix = 0;
            while (suffix < length(haystack) &&
                   edited[edited.size() - 1 - suffix] == haystack[haystack.size() - 1 - suffix])
                ++suffix;
            QCOMPARE(commonSuffix(haystack, edited), suffix);
            if (narrow) {
                QCOMPARE(commonOverlap(narrowed(haystack), narrowed(longer)), overlap);
                QCOMPARE(commonPrefix(narrowed(haystack), narrowed(edited)), prefix);
                QCOMPARE(commonSuffix(narrowed(haystack), narrowed(edited)), suffix);
                // The common end is measured within what follows the common start.
                const Index endLimit = length(haystack) - prefix;
                const Index restSuffix = std::min(suffix, endLimit);
                const std::optional<CommonEnds> ends =
                    commonEndsWithoutSurrogates(narrowed(haystack), narrowed(edited));
                QVERIFY(ends);
                QCOMPARE(ends->prefix, prefix);
                QCOMPARE(ends->suffix, restSuffix);
            }
        }
    }
}

void TextDiffTest::commonEndsFindSurrogatesAnywhere_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("surrogates");
    // Long enough for the common ends to be compared a block at a time.
    const QString common = QStringLiteral("the harbour lantern in the winter evening ").repeated(8);
    const QString pair = QStringLiteral("\U0001F600");
    const QString edit = QStringLiteral("quietly ");
    QTest::newRow("none") << common + common << common + edit + common << false;
    QTest::newRow("in the common start")
        << pair + common + common << pair + common + edit + common << true;
    QTest::newRow("in the common end")
        << common + common + pair << common + edit + common + pair << true;
    QTest::newRow("in the old text's middle only")
        << common + pair + common << common + edit + common << true;
    QTest::newRow("in the new text's middle only")
        << common + common << common + edit + pair + common << true;
    QTest::newRow("a lone half") << common + common << common + pair.left(1) + common << true;
    QTest::newRow("equal texts") << common + pair << common + pair << true;
}

// Whether two texts hold surrogates is told while their common ends are measured, wherever
// the surrogates stand.
void TextDiffTest::commonEndsFindSurrogatesAnywhere() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(bool, surrogates);
    const std::optional<CommonEnds> ends =
        commonEndsWithoutSurrogates(narrowView(oldText), narrowView(newText));
    QCOMPARE(!ends.has_value(), surrogates);
    // Where there are none, the old text is all common start and end around an insertion.
    if (ends)
        QCOMPARE(ends->prefix + ends->suffix, Index(oldText.size()));
}

// Codes by a plain map of whole lines: one per distinct line, in the order lines first appear,
// the rest of a text one last line once `maxLines` codes (0 counts) are given out.
std::vector<Text> plainLineCodes(const std::vector<std::pair<Text, std::size_t>> &texts) {
    std::map<Text, char32_t> known;
    std::vector<Text> result;
    for (const auto &[text, maxLines] : texts) {
        Text codes;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t feed = text.find(U'\n', start);
            std::size_t next = feed == Text::npos ? text.size() : feed + 1;
            const auto found = known.find(text.substr(start, next - start));
            if (found != known.end()) {
                codes.push_back(found->second);
            } else {
                if (known.size() + 1 >= maxLines)
                    next = text.size();
                const auto code = static_cast<char32_t>(known.size() + 1);
                known[text.substr(start, next - start)] = code;
                codes.push_back(code);
            }
            start = next;
        }
        result.push_back(codes);
    }
    return result;
}

void TextDiffTest::lineCodesFollowFirstAppearance_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("maxLines");
    const QString prose = QStringLiteral("The river ran.\nShe remembered the letter.\n");
    QTest::newRow("same lines") << prose << prose << 1000;
    QTest::newRow("empty lines repeat, blocks swapped")
        << QStringLiteral("a\n\nb\n\nc\n\nd\n") << QStringLiteral("a\n\nc\n\nb\n\nd\n\n\n") << 1000;
    QTest::newRow("a line grows past its end")
        << QStringLiteral("ab\ncd\nef\n") << QStringLiteral("ab\ncdX\ncd\nef\n") << 1000;
    QTest::newRow("a line starts with an old one")
        << QStringLiteral("a\nab\n") << QStringLiteral("ab\na\nab") << 1000;
    QTest::newRow("no final line feed")
        << QStringLiteral("x\ny") << QStringLiteral("x\ny\nx\ny") << 1000;
    QTest::newRow("line inserted and deleted")
        << QStringLiteral("1\n2\n3\n4\n5\n") << QStringLiteral("1\n2\nnew\n3\n5\n") << 1000;
    QTest::newRow("out of codes in the first text")
        << QStringLiteral("a\nb\nc\nd\n") << QStringLiteral("a\nb\nc\nd\n") << 3;
    QTest::newRow("out of codes in the second text")
        << QStringLiteral("a\nb\n") << QStringLiteral("a\nc\nb\nd\na\n") << 4;
}

// The coder's shortcuts (sampled hashes, a later text followed along the first) give the codes
// of a plain map of lines, on code points and on UTF-16 units.
void TextDiffTest::lineCodesFollowFirstAppearance() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, maxLines);
    const Text oldCodePoints = toText(oldText);
    const Text newCodePoints = toText(newText);
    const std::vector<Text> expected = plainLineCodes(
        {{oldCodePoints, std::size_t(maxLines)}, {newCodePoints, std::size_t(maxLines) + 1}});

    LineCoder<char32_t> coder;
    QVERIFY(coder.encode(oldCodePoints, std::size_t(maxLines)) == expected[0]);
    QVERIFY(coder.encode(newCodePoints, std::size_t(maxLines) + 1) == expected[1]);
    LineCoder<char16_t> narrowCoder;
    QVERIFY(narrowCoder.encode(narrowView(oldText), std::size_t(maxLines)) == expected[0]);
    QVERIFY(narrowCoder.encode(narrowView(newText), std::size_t(maxLines) + 1) == expected[1]);
}
