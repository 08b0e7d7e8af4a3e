// Finding the abbreviation before the caret when a delimiter is typed: word boundaries, the
// delimiters, the longest match, abbreviations that carry on past punctuation, and case rules.

#include "components/snippets/SnippetIndex.h"

#include <QTest>

using namespace snippets;

using Snippets = QMap<QString, Snippet>;

namespace {

Snippet snippet(const QString &expansion, AbbreviationCase rule = AbbreviationCase::Sensitive) {
    return Snippet{expansion, rule};
}

const Snippets Everyday{
    {QStringLiteral("sig"), snippet(QStringLiteral("Best regards"))},
    {QStringLiteral("ign"), snippet(QStringLiteral("IGNITION"))},
    {QStringLiteral("addr"), snippet(QStringLiteral("1 Main St\nSpringfield"))},
    {QStringLiteral(";sig"), snippet(QStringLiteral("Ann"))},
    {QStringLiteral("caf\u00e9"), snippet(QStringLiteral("coffee"))},
    {QStringLiteral("\U0001F642"), snippet(QStringLiteral("smile"))},
};

} // namespace

class SnippetIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expansion_data();
    void expansion();
    void contextIsTheLongestAbbreviationAndOneMore();
};

void SnippetIndexTest::expansion_data() {
    QTest::addColumn<Snippets>("snippets");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("length"); // -1: nothing expands
    QTest::addColumn<QString>("text");

    const Snippets &e = Everyday;
    const QString space = QStringLiteral(" ");
    const QString none;
    QTest::newRow("whole text") << e << "sig" << space << 3 << "Best regards";
    QTest::newRow("after a space") << e << "Thanks, sig" << space << 3 << "Best regards";
    QTest::newRow("after a line break") << e << "x\u2029sig" << space << 3 << "Best regards";
    QTest::newRow("return") << e << "addr"
                            << "\r" << 4 << "1 Main St\nSpringfield";
    QTest::newRow("tab") << e << "sig"
                         << "\t" << 3 << "Best regards";
    QTest::newRow("full stop") << e << "sig"
                               << "." << 3 << "Best regards";
    QTest::newRow("closing bracket") << e << "(sig"
                                     << ")" << 3 << "Best regards";
    QTest::newRow("symbol") << e << "sig"
                            << "+" << 3 << "Best regards";
    QTest::newRow("end of a word") << e << "design" << space << -1 << none;
    QTest::newRow("start of a word") << e << "signal" << space << -1 << none;
    QTest::newRow("after a digit") << e << "2sig" << space << -1 << none;
    QTest::newRow("after a hyphen") << e << "re-sig" << space << -1 << none;
    QTest::newRow("after an apostrophe") << e << "o'sig" << space << -1 << none;
    QTest::newRow("after an underscore") << e << "my_sig" << space << -1 << none;
    QTest::newRow("after punctuation") << e << "x/sig" << space << 3 << "Best regards";
    QTest::newRow("punctuation begins it") << e << "x;sig" << space << 4 << "Ann";
    QTest::newRow("longest wins") << e << ";sig" << space << 4 << "Ann";
    QTest::newRow("letter") << e << "sig"
                            << "n" << -1 << none;
    QTest::newRow("hyphen joins") << e << "sig"
                                  << "-" << -1 << none;
    QTest::newRow("apostrophe joins") << e << "sig"
                                      << "'" << -1 << none;
    QTest::newRow("two characters") << e << "sig"
                                    << ". " << -1 << none;
    QTest::newRow("decomposed") << e << "cafe\u0301" << space << 5 << "coffee";
    QTest::newRow("surrogate pair") << e << "a\U0001F642" << space << 2 << "smile";
    QTest::newRow("no snippets") << Snippets() << "sig" << space << -1 << none;

    const Snippets carryOn{{QStringLiteral("addr"), snippet(QStringLiteral("home"))},
                           {QStringLiteral("addr.work"), snippet(QStringLiteral("office"))},
                           {QStringLiteral("e.g."), snippet(QStringLiteral("for example"))}};
    QTest::newRow("punctuation that carries on") << carryOn << "addr"
                                                 << "." << -1 << none;
    QTest::newRow("the longer one") << carryOn << "addr.work" << space << 9 << "office";
    QTest::newRow("other punctuation") << carryOn << "addr"
                                       << "," << 4 << "home";
    QTest::newRow("ending in punctuation") << carryOn << "e.g." << space << 4 << "for example";

    const Snippets sensitive{{QStringLiteral("sig"), snippet(QStringLiteral("Best regards"))},
                             {QStringLiteral("Brb"), snippet(QStringLiteral("Be right back"))},
                             {QStringLiteral("brb"), snippet(QStringLiteral("be right back"))}};
    QTest::newRow("sensitive: capitalised") << sensitive << "Sig" << space << -1 << none;
    QTest::newRow("sensitive: all caps") << sensitive << "SIG" << space << -1 << none;
    QTest::newRow("sensitive: twin") << sensitive << "Brb" << space << 3 << "Be right back";
    QTest::newRow("sensitive: other twin") << sensitive << "brb" << space << 3 << "be right back";

    const Snippets ignore{
        {QStringLiteral("ty"), snippet(QStringLiteral("thank you"), AbbreviationCase::Ignore)}};
    QTest::newRow("ignore: as written") << ignore << "ty" << space << 2 << "thank you";
    QTest::newRow("ignore: all caps") << ignore << "TY" << space << 2 << "thank you";
    QTest::newRow("ignore: mixed") << ignore << "tY" << space << 2 << "thank you";

    const Snippets adapt{
        {QStringLiteral("ty"), snippet(QStringLiteral("thank you"), AbbreviationCase::Adapt)},
        {QStringLiteral("omw"), snippet(QStringLiteral("on my way"), AbbreviationCase::Adapt)},
        {QStringLiteral("OMW"), snippet(QStringLiteral("On My Way!"))},
        {QStringLiteral("\u00e9t\u00e9"),
         snippet(QStringLiteral("\u00e9t\u00e9 indien"), AbbreviationCase::Adapt)}};
    QTest::newRow("adapt: as written") << adapt << "ty" << space << 2 << "thank you";
    QTest::newRow("adapt: capitalised") << adapt << "Ty" << space << 2 << "Thank you";
    QTest::newRow("adapt: all caps") << adapt << "TY" << space << 2 << "THANK YOU";
    QTest::newRow("adapt: lower first") << adapt << "tY" << space << 2 << "thank you";
    QTest::newRow("adapt: exact twin first") << adapt << "OMW" << space << 3 << "On My Way!";
    QTest::newRow("adapt: other variant") << adapt << "Omw" << space << 3 << "On my way";
    QTest::newRow("adapt: accented")
        << adapt << "\u00c9T\u00c9" << space << 3 << "\u00c9T\u00c9 INDIEN";
}

void SnippetIndexTest::expansion() {
    QFETCH(Snippets, snippets);
    QFETCH(QString, before);
    QFETCH(QString, delimiter);
    QFETCH(int, length);
    QFETCH(QString, text);
    const SnippetIndex index(snippets);
    const std::optional<SnippetIndex::Expansion> expansion = index.expansionFor(before, delimiter);
    QCOMPARE(expansion.has_value(), length >= 0);
    if (expansion) {
        QCOMPARE(expansion->abbreviationLength, length);
        QCOMPARE(expansion->text, text);
    }
}

void SnippetIndexTest::contextIsTheLongestAbbreviationAndOneMore() {
    const SnippetIndex index(
        Snippets{{QStringLiteral("sig"), snippet(QStringLiteral("Best regards"))},
                 {QStringLiteral("a b"), snippet(QStringLiteral("never typed as one word"))},
                 {QString(300, QLatin1Char('x')), snippet(QStringLiteral("too long to type"))}});
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.contextLength(), 4);
    // Cut to the context, a word that goes on before it is still a word.
    QVERIFY(!index.expansionFor(QStringLiteral("dsig"), QStringLiteral(" ")));
    QVERIFY(index.expansionFor(QStringLiteral(" sig"), QStringLiteral(" ")));
}

QTEST_GUILESS_MAIN(SnippetIndexTest)
#include "tst_snippetindex.moc"
