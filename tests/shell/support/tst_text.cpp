#include "shell/support/StringAdditions.h"

#include "TestSandbox.h"

#include <QFile>
#include <QTest>

using platform::Error;
using StringAdditions::TextEncoding;

Q_DECLARE_METATYPE(TextEncoding)

class TextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statistics_data();
    void statistics();
    void statisticsOfLongRunsOfBreaks();
    void nextWord_data();
    void nextWord();
    void readingDetectsTheEncoding_data();
    void readingDetectsTheEncoding();
    void readingFailsClearly();
    void readingTakesEveryByte();
    void markdown_data();
    void markdown();
};

void TextTest::statistics_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("paragraphs");
    QTest::addColumn<quint64>("words");
    QTest::addColumn<quint64>("characters");

    QTest::newRow("empty") << QString() << 0ull << 0ull << 0ull;
    QTest::newRow("empty line between") << "One two.\n\nThree" << 3ull << 3ull << 15ull;
    QTest::newRow("straight apostrophe") << "don't" << 1ull << 1ull << 5ull;
    QTest::newRow("typographic apostrophe") << QStringLiteral("don\u2019t") << 1ull << 2ull << 5ull;
    QTest::newRow("hyphen") << "e-mail" << 1ull << 2ull << 6ull;
    QTest::newRow("decimal point") << "3.14" << 1ull << 2ull << 4ull;
    QTest::newRow("currency sign") << "$5" << 1ull << 1ull << 2ull;
    QTest::newRow("maths sign") << "a+b" << 1ull << 1ull << 3ull;
    QTest::newRow("dashes and hash") << "--- # --" << 1ull << 0ull << 8ull;
    QTest::newRow("CR LF") << "one\r\ntwo\r\n" << 2ull << 2ull << 10ull;
    QTest::newRow("lone CR") << "one\rtwo" << 2ull << 2ull << 7ull;
    QTest::newRow("paragraph separator") << QStringLiteral("one\u2029two") << 2ull << 2ull << 7ull;
    QTest::newRow("line separator") << QStringLiteral("one\u2028two") << 1ull << 2ull << 7ull;
    QTest::newRow("next line") << QStringLiteral("one\u0085two") << 1ull << 2ull << 7ull;
    QTest::newRow("only line feeds") << "\n\n" << 2ull << 0ull << 2ull;
    QTest::newRow("non-BMP letters")
        << QStringLiteral("\U0001D49C\U0001D4B7 x") << 1ull << 2ull << 6ull;
    QTest::newRow("emoji is no word") << QStringLiteral("\U0001F600 hi") << 1ull << 1ull << 5ull;
    QTest::newRow("decomposed accent") << QStringLiteral("cafe\u0301 ok") << 1ull << 2ull << 8ull;
    QTest::newRow("leading spaces") << "   word" << 1ull << 1ull << 7ull;
}

void TextTest::statistics() {
    QFETCH(QString, text);
    QFETCH(quint64, paragraphs);
    QFETCH(quint64, words);
    QFETCH(quint64, characters);
    quint64 p = 99, w = 99, c = 99;
    StringAdditions::statistics(text, &p, &w, &c);
    QCOMPARE(p, paragraphs);
    QCOMPARE(w, words);
    QCOMPARE(c, characters);
    StringAdditions::statistics(text, nullptr, &w, nullptr);
    QCOMPARE(w, words);
}

// Word searches stay inside their paragraph: text made of empty lines and separators counts
// right (and, being linear, at once).
void TextTest::statisticsOfLongRunsOfBreaks() {
    QString text = QStringLiteral("start");
    text += QString(200000, QLatin1Char('\n'));
    text += QStringLiteral("end");
    quint64 paragraphs = 0, words = 0;
    StringAdditions::statistics(text, &paragraphs, &words, nullptr);
    QCOMPARE(paragraphs, 200001ull);
    QCOMPARE(words, 2ull);

    const QString spaced = QString(200000, QLatin1Char(' ')) + QStringLiteral("x");
    StringAdditions::statistics(spaced, &paragraphs, &words, nullptr);
    QCOMPARE(words, 1ull);
}

void TextTest::nextWord_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qsizetype>("expected");

    const QString hello = QStringLiteral("hello world");
    QTest::newRow("forward from the end") << hello << qsizetype(11) << true << qsizetype(11);
    QTest::newRow("forward from a word start") << hello << qsizetype(0) << true << qsizetype(6);
    QTest::newRow("forward from inside a word") << hello << qsizetype(3) << true << qsizetype(6);
    QTest::newRow("forward from the last word") << hello << qsizetype(7) << true << qsizetype(11);
    QTest::newRow("forward from a run of breaks")
        << "a  ,b" << qsizetype(1) << true << qsizetype(4);
    QTest::newRow("forward over an apostrophe")
        << "don't go" << qsizetype(0) << true << qsizetype(6);
    QTest::newRow("forward over a surrogate pair")
        << QStringLiteral("\U0001D49C b") << qsizetype(0) << true << qsizetype(3);
    QTest::newRow("backward from 0") << hello << qsizetype(0) << false << qsizetype(0);
    QTest::newRow("backward inside the first word")
        << hello << qsizetype(3) << false << qsizetype(0);
    QTest::newRow("backward inside a word") << hello << qsizetype(8) << false << qsizetype(6);
    QTest::newRow("backward from after a space") << hello << qsizetype(6) << false << qsizetype(0);
    QTest::newRow("backward over trailing breaks")
        << "one two.  " << qsizetype(10) << false << qsizetype(4);
    QTest::newRow("backward over a surrogate pair")
        << QStringLiteral("a \U0001D49C\U0001D4B7") << qsizetype(6) << false << qsizetype(2);
    QTest::newRow("index past the end is clamped")
        << hello << qsizetype(99) << true << qsizetype(11);
    QTest::newRow("negative index is clamped") << hello << qsizetype(-4) << false << qsizetype(0);
}

void TextTest::nextWord() {
    QFETCH(QString, text);
    QFETCH(qsizetype, index);
    QFETCH(bool, forward);
    QFETCH(qsizetype, expected);
    QCOMPARE(StringAdditions::nextWordFromIndex(text, index, forward), expected);
}

void TextTest::readingDetectsTheEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");

    const QString accented = QStringLiteral("h\u00e9 \U0001F600");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("") << TextEncoding::UTF8;
    QTest::newRow("valid UTF-8") << accented.toUtf8() << accented << TextEncoding::UTF8;
    QTest::newRow("valid UTF-8 with a NUL")
        << QByteArray("a\0b", 3) << QStringLiteral("a\u0000b") << TextEncoding::UTF8;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + accented.toUtf8() << accented
                                << TextEncoding::UTF8;
    QByteArray utf16le("\xFF\xFE"), utf16be("\xFE\xFF"), utf32le("\xFF\xFE\0\0", 4),
        utf32be("\0\0\xFE\xFF", 4);
    for (const char32_t c : accented.toUcs4()) {
        const QString unit = QString::fromUcs4(&c, 1);
        for (const QChar half : unit) {
            const ushort u = half.unicode();
            utf16le += char(u & 0xFF), utf16le += char(u >> 8);
            utf16be += char(u >> 8), utf16be += char(u & 0xFF);
        }
        for (int shift = 0; shift < 32; shift += 8) {
            utf32le += char((c >> shift) & 0xFF);
            utf32be.insert(utf32be.size() - shift / 8, char((c >> shift) & 0xFF));
        }
    }
    QTest::newRow("UTF-16 little-endian mark")
        << utf16le << accented << TextEncoding::UTF16LittleEndian;
    QTest::newRow("UTF-16 big-endian mark") << utf16be << accented << TextEncoding::UTF16BigEndian;
    QTest::newRow("UTF-32 little-endian mark")
        << utf32le << accented << TextEncoding::UTF32LittleEndian;
    QTest::newRow("UTF-32 big-endian mark") << utf32be << accented << TextEncoding::UTF32BigEndian;
    QTest::newRow("invalid UTF-8: Latin letter")
        << QByteArray("caf\xE9") << QStringLiteral("caf\u00e9") << TextEncoding::Windows1252;
    QTest::newRow("invalid UTF-8: code page quotes")
        << QByteArray("\x80 \x93q\x94 \x81") << QStringLiteral("\u20ac \u201cq\u201d \u0081")
        << TextEncoding::Windows1252;
    QTest::newRow("overlong UTF-8")
        << QByteArray("\xC0\xAF") << QStringLiteral("\u00c0\u00af") << TextEncoding::Windows1252;
    QTest::newRow("UTF-8 encoded surrogate")
        << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ed\u00a0\u20ac")
        << TextEncoding::Windows1252;
    QTest::newRow("truncated UTF-8 at the end")
        << QByteArray("ab\xE2\x82") << QStringLiteral("ab\u00e2\u201a")
        << TextEncoding::Windows1252;
}

void TextTest::readingDetectsTheEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    TestSandbox sandbox;
    const QString path = sandbox.writeFile(QStringLiteral("Documents/file.txt"), bytes);

    // Whatever the caller preset, the encoding actually used comes back.
    for (const TextEncoding preset :
         {TextEncoding::UTF8, TextEncoding::Windows1252, TextEncoding::UTF32BigEndian}) {
        TextEncoding used = preset;
        Error error;
        const QString read = StringAdditions::myStringWithContentsOfFile(path, &used, &error);
        QVERIFY2(error.isNull(), qPrintable(error.description()));
        QVERIFY(!read.isNull());
        QCOMPARE(read, text);
        QCOMPARE(used, encoding);
    }
}

void TextTest::readingFailsClearly() {
    TestSandbox sandbox;
    struct Case {
        QString path;
        int code;
    };
    const QList<Case> cases = {
        {sandbox.writeFile(QStringLiteral("binary.dat"), QByteArray("\x00\x01\xFF\xFE\x80", 5)),
         264},
        {sandbox.writeFile(QStringLiteral("odd.txt"), QByteArray("\xFF\xFE"
                                                                 "a\x00"
                                                                 "b",
                                                                 5)),
         261},
        {sandbox.writeFile(QStringLiteral("lone.txt"), QByteArray("\xFE\xFF\xDC\x00", 4)), 261},
        {sandbox.path() + QStringLiteral("/missing.txt"), 260},
        {sandbox.path(), 256},
        {QStringLiteral("/dev/zero"), 256},
    };
    for (const Case &c : cases) {
        TextEncoding used = TextEncoding::UTF16BigEndian;
        Error error;
        QVERIFY2(StringAdditions::myStringWithContentsOfFile(c.path, &used, &error).isNull(),
                 qPrintable(c.path));
        QCOMPARE(error.code(), c.code);
        QVERIFY(error.description().contains(QFileInfo(c.path).fileName()));
        QCOMPARE(used, TextEncoding::UTF16BigEndian);
    }
}

void TextTest::readingTakesEveryByte() {
    TestSandbox sandbox;
    // Megabytes long, with characters of two, three and four bytes throughout.
    QString longText;
    for (int line = 0; longText.size() < 3 * 1024 * 1024; ++line)
        longText += QStringLiteral("%1 caf\u00e9 \u20ac \U0001F600 ").arg(line).repeated(7) + '\n';
    const QString path = sandbox.writeFile(QStringLiteral("long.txt"), longText.toUtf8());
    TextEncoding used = TextEncoding::Windows1252;
    Error error;
    QCOMPARE(StringAdditions::myStringWithContentsOfFile(path, &used, &error), longText);
    QVERIFY2(error.isNull(), qPrintable(error.description()));
    QCOMPARE(used, TextEncoding::UTF8);

    // A file that holds more than its size tells.
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    QCOMPARE(status.size(), 0);
    const QString read =
        StringAdditions::myStringWithContentsOfFile(status.fileName(), &used, &error);
    QVERIFY2(read.startsWith(QStringLiteral("Name:")) && read.contains(QStringLiteral("\nPid:")),
             qPrintable(read.left(80)));
    QVERIFY(read.endsWith(QLatin1Char('\n')));
}

void TextTest::markdown_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");

    QTest::newRow("heading") << "# Title"
                             << "<h1>Title</h1>";
    QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe, \u6771\u4eac \U0001F600")
                               << QStringLiteral("<p>Gr\u00fc\u00dfe, \u6771\u4eac \U0001F600</p>");
    QTest::newRow("embedded NUL keeps the rest")
        << QStringLiteral("a\u0000b *c*") << QStringLiteral("<p>a\ufffdb <em>c</em></p>");
    QTest::newRow("entities") << "x & y"
                              << "<p>x &amp; y</p>";
    QTest::newRow("empty") << QString() << QStringLiteral("");
}

void TextTest::markdown() {
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    const QString result = StringAdditions::markdownToHTML(markdown);
    QVERIFY(!result.isNull());
    QCOMPARE(result, html);
}

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
