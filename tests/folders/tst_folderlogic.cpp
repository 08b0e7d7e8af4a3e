// Listing, search, sort, row differences and the search debounce of the folder list.

#include "HeapWatch.h"
#include "TestSandbox.h"
#include "folders/DelayedCalls.h"
#include "folders/FileListingOperation.h"
#include "folders/FolderSort.h"
#include "folders/RowDifference.h"
#include "folders/SearchView.h"
#include "folders/SearchViewController.h"
#include "folders/TextSearch.h"
#include "folders/TreeSearch.h"
#include "shell/support/StringAdditions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QSet<QString> SyncedTypes{"css", "ft", "html", "brindle", "txt", "xml"};

QStringList names(const PathModelList &models) {
    QStringList result;
    for (const PathModelPtr &model : models)
        result << model->name();
    return result;
}

// Runs a listing to its end on its own thread, as the folder list does.
class ListingWaiter : public FileListingOperationDelegate {
public:
    void fileListingOperationStarted(FileListingOperation *) override { ++started; }
    void fileListingOperationCompleted(FileListingOperation *operation) override {
        ++completed;
        results = names(operation->results());
    }
    int started = 0;
    int completed = 0;
    QStringList results;
};

QStringList listSynchronously(const QString &folder, const QString &filter, bool recursive = true) {
    auto operation = FileListingOperation::create(folder, recursive, filter, nullptr, SyncedTypes);
    operation->listResultsAtPath(folder);
    QStringList result = names(operation->results());
    result.sort();
    return result;
}

// What a file search must say: whether the text that the text reader makes of the bytes holds
// the needle (a needle that folds to nothing is in every file).
bool decodedTextMatches(const QString &needle, const QByteArray &bytes) {
    const TextSearch search(needle);
    if (search.isEmpty())
        return true;
    const QString text = StringAdditions::decodeText(bytes);
    return !text.isNull() && search.matches(text);
}

QByteArray encoded(const QString &text, StringAdditions::TextEncoding encoding) {
    using StringAdditions::TextEncoding;
    QByteArray bytes;
    const auto appendUnit = [&bytes](quint32 unit, int size, bool little) {
        for (int i = 0; i < size; ++i)
            bytes += char((unit >> (8 * (little ? i : size - 1 - i))) & 0xFF);
    };
    switch (encoding) {
    case TextEncoding::UTF8:
        return text.toUtf8();
    case TextEncoding::UTF16LittleEndian:
    case TextEncoding::UTF16BigEndian:
        for (const QChar c : text)
            appendUnit(c.unicode(), 2, encoding == TextEncoding::UTF16LittleEndian);
        return bytes;
    case TextEncoding::UTF32LittleEndian:
    case TextEncoding::UTF32BigEndian:
        for (const char32_t c : text.toUcs4())
            appendUnit(c, 4, encoding == TextEncoding::UTF32LittleEndian);
        return bytes;
    case TextEncoding::Windows1252:
        return text.toLatin1(); // the tests keep to Latin-1 outside 0x80...0x9F
    }
    return bytes;
}

// The file reader with pieces small enough to put their ends anywhere in a short text, and with
// the pieces it reads in use.
const QList<qsizetype> PieceSizes = {4, 5, 7, 13, 64, TextSearch::PieceSize};

// The file search with each piece size, compared with what it must say.
void compareFileSearchWithDecodedText(const QString &needle, const QByteArray &bytes,
                                      const TestSandbox &sandbox = TestSandbox()) {
    const QString path = sandbox.writeFile("f.txt", bytes);
    const bool expected = decodedTextMatches(needle, bytes);
    const TextSearch search(needle);
    const std::atomic<bool> notCancelled{false};
    for (const qsizetype piece : PieceSizes) {
        TextSearch::FileReader reader(search, piece);
        QVERIFY2(reader.fileMatches(path, notCancelled) == expected,
                 qPrintable(QStringLiteral("needle \"%1\", pieces of %2 bytes, expected %3: %4")
                                .arg(needle)
                                .arg(piece)
                                .arg(expected)
                                .arg(QString::fromLatin1(bytes.toHex(' ')))));
    }
}

// A clock for the debounce: calls run when the test moves time past them.
class FakeDelayedCalls : public DelayedCalls {
public:
    void schedule(double seconds, std::function<void()> call) override {
        m_pending.append({m_now + seconds, m_serial++, std::move(call)});
    }
    void cancelAll() override { m_pending.clear(); }
    void advanceTo(double time) {
        for (;;) {
            auto next = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                    return a.due != b.due ? a.due < b.due : a.serial < b.serial;
                });
            if (next == m_pending.end() || next->due > time)
                break;
            m_now = next->due;
            std::function<void()> call = std::move(next->call);
            m_pending.erase(next);
            call();
        }
        m_now = time;
    }
    double now() const { return m_now; }

private:
    struct Pending {
        double due;
        int serial;
        std::function<void()> call;
    };
    QList<Pending> m_pending;
    double m_now = 0;
    int m_serial = 0;
};

class SearchRecorder : public SearchViewControllerDelegate {
public:
    explicit SearchRecorder(FakeDelayedCalls *clock)
        : m_clock(clock) {}
    void searchViewTextDidChange(SearchViewController *controller) override {
        times << m_clock->now();
        texts << controller->searchText();
    }
    shell::ItemViewController *searchItem() override { return nullptr; }
    QList<double> times;
    QStringList texts;

private:
    FakeDelayedCalls *m_clock;
};

} // namespace

class FolderLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typeFilter_data();
    void typeFilter();
    void decomposedNamesAreComposed();
    void searchFolding_data();
    void searchFolding();
    void searchMatchesTheDecodedText_data();
    void searchMatchesTheDecodedText();
    void searchAgreesWithTheDecodedTextOnMixedTexts();
    void searchAgreesWithTheDecodedTextAtEveryPlace_data();
    void searchAgreesWithTheDecodedTextAtEveryPlace();
    void searchRecursion_data();
    void searchRecursion();
    void searchOfATreeKeepsTheWalkOrder();
    void searchSkipsPipesAndDevices();
    void searchReadsFilesWhoseNamesAreNotUtf8();
    void namesThatAreNotUtf8KeepTheirBytes_data();
    void namesThatAreNotUtf8KeepTheirBytes();
    void searchReadsFilesOfAnySize_data();
    void searchReadsFilesOfAnySize();
    void searchHoldsOnePieceAtATime();
    void cancellation();
    void newestListingWins();
    void sortOrder_data();
    void sortOrder();
    void dateSortIsStrictWeakOrdering();
    void rowDifferenceTurnsOldIntoNew();
    void debounce_data();
    void debounce();
};

void FolderLogicTest::typeFilter_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("empty") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("other types only")
        << QStringList{"a.md", "b.pdf", "README"} << QStringList{} << QStringList{};
    QTest::newRow("extension case") << QStringList{"Notes.TXT", "page.Html"} << QStringList{}
                                    << QStringList{"Notes.TXT", "page.Html"};
    QTest::newRow("folders whatever their name")
        << QStringList{"x.txt"} << QStringList{"docs.md", ".git", "plain"}
        << QStringList{".git", "docs.md", "plain", "x.txt"};
    QTest::newRow("extension beyond ASCII")
        << QStringList{QStringLiteral("a.t\u00e9xt"), QStringLiteral("b.\uff54\uff58\uff54"),
                       QStringLiteral("\u00e9t\u00e9.TXT")}
        << QStringList{} << QStringList{QStringLiteral("\u00e9t\u00e9.TXT")};
    QTest::newRow("dot names") << QStringList{".txt", "a.", "b..txt"} << QStringList{}
                               << QStringList{"b..txt"};
}

void FolderLogicTest::typeFilter() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, listed);
    TestSandbox sandbox;
    const QString root = sandbox.path() + "/list";
    QDir().mkpath(root);
    for (const QString &file : files)
        sandbox.writeFile("list/" + file, "text");
    for (const QString &folder : folders)
        QDir().mkpath(root + "/" + folder);
    QCOMPARE(listSynchronously(root, QString()), listed);
}

void FolderLogicTest::decomposedNamesAreComposed() {
    TestSandbox sandbox;
    const QString decomposed = QStringLiteral("Cafe\u0301.txt");
    const QString path = sandbox.writeFile("list/" + decomposed, "x");
    const auto models =
        PathModel::pathModelContentsOfDirectory(sandbox.path() + "/list", false, SyncedTypes);
    QVERIFY(models);
    QCOMPARE(models->size(), 1);
    QCOMPARE(models->first()->name(), QStringLiteral("Caf\u00e9.txt"));
    // The raw name still opens the file.
    QCOMPARE(models->first()->path(), path);
    QVERIFY(QFile::exists(models->first()->path()));
}

void FolderLogicTest::searchFolding_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("case") << "cafe"
                          << "A CAFE here" << true;
    QTest::newRow("accent in text") << "cafe"
                                    << "Café" << true;
    QTest::newRow("accent and case") << "cafe"
                                     << "CAFÉ" << true;
    QTest::newRow("decomposed text") << "cafe"
                                     << "Cafe\u0301" << true;
    QTest::newRow("accent in needle") << "café"
                                      << "cafe" << true;
    QTest::newRow("full width") << "cafe"
                                << "ＣＡＦＥ" << true;
    QTest::newRow("separated letters") << "cafe"
                                       << "c-a-f-e" << false;
    QTest::newRow("no pattern syntax") << "a.c"
                                       << "abc" << false;
    QTest::newRow("literal dot") << "a.c"
                                 << "xa.cx" << true;
}

void FolderLogicTest::searchFolding() {
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(TextSearch(needle).matches(text), matches);
    // The same holds for a file's text, on the byte path and the decoding path alike.
    TestSandbox sandbox;
    const QString path = sandbox.writeFile("f.txt", text.toUtf8());
    const std::atomic<bool> notCancelled{false};
    QCOMPARE(TextSearch(needle).fileMatches(path, notCancelled), matches);
}

void FolderLogicTest::searchMatchesTheDecodedText_data() {
    using StringAdditions::TextEncoding;
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("matches");
    const auto utf8 = [](const QString &text) { return text.toUtf8(); };
    const auto withMark = [](const char *mark, int size, const QString &text,
                             TextEncoding encoding) {
        return QByteArray(mark, size) + encoded(text, encoding);
    };
    QTest::newRow("ASCII in any case") << "Quixotic" << utf8("a QUIXOTIC plan") << true;
    QTest::newRow("ASCII not there") << "quixotic" << utf8("a quixote plan") << false;
    QTest::newRow("accented needle and text")
        << QStringLiteral("Caf\u00e9") << utf8(QStringLiteral("un caf\u00e9 cr\u00e8me")) << true;
    QTest::newRow("accent in the middle of an ASCII needle")
        << "naive" << utf8(QStringLiteral("so NA\u00cfVE")) << true;
    QTest::newRow("marks between every letter")
        << "abc" << utf8(QStringLiteral("xa\u0301b\u0302c\u0303y")) << true;
    QTest::newRow("a long run of marks inside a match")
        << "ab" << utf8(QStringLiteral("a") + QString(200, QChar(0x0301)) + QStringLiteral("b"))
        << true;
    QTest::newRow("precomposed needle, decomposed text")
        << QStringLiteral("caf\u00e9") << utf8(QStringLiteral("CAFE\u0301")) << true;
    QTest::newRow("decomposed needle, precomposed text")
        << QStringLiteral("cafe\u0301") << utf8(QStringLiteral("CAF\u00c9")) << true;
    QTest::newRow("sharp s finds capital sharp s")
        << QStringLiteral("gro\u00df") << utf8(QStringLiteral("GRO\u1e9e")) << true;
    QTest::newRow("capital sharp s finds sharp s")
        << QStringLiteral("\u1e9e") << utf8(QStringLiteral("Stra\u00dfe")) << true;
    QTest::newRow("sharp s is not ss") << "strasse" << utf8(QStringLiteral("Stra\u00dfe")) << false;
    QTest::newRow("dotted capital I finds i")
        << "istanbul" << utf8(QStringLiteral("\u0130STANBUL")) << true;
    QTest::newRow("dotless i is not i")
        << "ilik" << utf8(QStringLiteral("\u0131l\u0131k")) << false;
    QTest::newRow("dotless i finds itself")
        << QStringLiteral("\u0131l") << utf8(QStringLiteral("\u0131l\u0131k")) << true;
    QTest::newRow("capital I is not dotless i")
        << QStringLiteral("\u0131") << utf8("ISTANBUL") << false;
    QTest::newRow("ligature") << "office" << utf8(QStringLiteral("the O\ufb03CE")) << true;
    QTest::newRow("Kelvin sign") << "kelvin" << utf8(QStringLiteral("\u212aelvin")) << true;
    QTest::newRow("long s") << "sun" << utf8(QStringLiteral("\u017fun")) << true;
    QTest::newRow("full width") << "abc" << utf8(QStringLiteral("\uff21\uff22\uff23")) << true;
    QTest::newRow("final sigma") << QStringLiteral("\u03c3\u03bf\u03c6\u03bf\u03c3")
                                 << utf8(QStringLiteral("\u03a3\u039f\u03a6\u039f\u03c2")) << true;
    QTest::newRow("CJK") << QStringLiteral("\u65e5\u672c")
                         << utf8(QStringLiteral("x\u65e5\u672c\u8a9e")) << true;
    QTest::newRow("CJK apart") << QStringLiteral("\u65e5\u672c")
                               << utf8(QStringLiteral("\u65e5 \u672c")) << false;
    QTest::newRow("ASCII beside CJK")
        << QStringLiteral("x\u65e5") << utf8(QStringLiteral("ax\u65e5b")) << true;
    QTest::newRow("beyond the BMP")
        << QStringLiteral("\U0001F600!") << utf8(QStringLiteral("smile \U0001F600!")) << true;
    QTest::newRow("NUL is text in UTF-8") << "def" << QByteArray("abc\0def", 7) << true;
    QTest::newRow("UTF-8 with its mark") << "abc"
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "ABC")
                                         << true;
    QTest::newRow("UTF-16 LE with its mark")
        << QStringLiteral("GR\u00dc\u1e9eE")
        << withMark("\xFF\xFE", 2, QStringLiteral("Gr\u00fc\u00dfe"),
                    TextEncoding::UTF16LittleEndian)
        << true;
    QTest::newRow("UTF-16 BE with its mark")
        << "nandu"
        << withMark("\xFE\xFF", 2, QStringLiteral("\u00d1and\u00fa"), TextEncoding::UTF16BigEndian)
        << true;
    QTest::newRow("UTF-16 LE with its mark, not there")
        << "nandu" << withMark("\xFF\xFE", 2, "nand", TextEncoding::UTF16LittleEndian) << false;
    QTest::newRow("UTF-32 LE with its mark")
        << QStringLiteral("\u03c9mega")
        << withMark("\xFF\xFE\0\0", 4, QStringLiteral("\u03a9MEGA \U0001F600"),
                    TextEncoding::UTF32LittleEndian)
        << true;
    QTest::newRow("UTF-32 BE with its mark")
        << "omega" << withMark("\0\0\xFE\xFF", 4, "OMEGA", TextEncoding::UTF32BigEndian) << true;
    // Without a mark UTF-16 of ASCII is UTF-8 with a NUL after each letter.
    QTest::newRow("UTF-16 without a mark, ASCII")
        << "hello" << encoded("hello", TextEncoding::UTF16LittleEndian) << false;
    QTest::newRow("UTF-16 without a mark, one letter")
        << "h" << encoded("hello", TextEncoding::UTF16LittleEndian) << true;
    // Not UTF-8, so Windows-1252, where a NUL marks a binary file.
    QTest::newRow("UTF-16 without a mark, accented")
        << "e" << encoded(QStringLiteral("\u00e9t\u00e9"), TextEncoding::UTF16BigEndian) << false;
    QTest::newRow("UTF-16 cut in a unit")
        << "abc" << withMark("\xFF\xFE", 2, "abc", TextEncoding::UTF16LittleEndian) + "x" << false;
    QTest::newRow("UTF-16 lone surrogate") << "ab"
                                           << QByteArray("\xFF\xFE"
                                                         "a\0\0\xD8"
                                                         "b\0",
                                                         8)
                                           << false;
    QTest::newRow("Windows-1252") << QStringLiteral("caf\u00e9 cr\u00e8me")
                                  << QByteArray("CAF\xC9 cr\xE8me") << true;
    QTest::newRow("Windows-1252 folded to ASCII") << "creme" << QByteArray("cr\xE8me") << true;
    QTest::newRow("Windows-1252 euro sign")
        << QStringLiteral("5\u20ac") << QByteArray("price 5\x80") << true;
    QTest::newRow("Windows-1252 quotes")
        << QStringLiteral("\u201cquoted\u201d") << QByteArray("say \x93QUOTED\x94") << true;
    QTest::newRow("Windows-1252 binary") << "needle" << QByteArray("needle \xE9\0", 9) << false;
    QTest::newRow("binary") << "needle" << QByteArray("\0\x01needle\xFF\xFE\0", 11) << false;
    QTest::newRow("invalid UTF-8 after a match")
        << "abc" << QByteArray("abc \xC0\xAF") << true; // Windows-1252: "abc À¯"
    QTest::newRow("invalid UTF-8 read as Windows-1252")
        << QStringLiteral("\u00c3\u00a9") << QByteArray("caf\xC3\xA9 \xFF") << true;
    QTest::newRow("UTF-8 that only Windows-1252 reads")
        << QStringLiteral("caf\u00e9") << QByteArray("caf\xC3\xA9 \xFF") << false;
    QTest::newRow("UTF-8 cut at the end") << "cafa" << QByteArray("caf\xC3") << true;
    QTest::newRow("encoded surrogate") << "a" << QByteArray("a\xED\xA0\x80") << true;
    QTest::newRow("mark that names UTF-16 before ASCII") << "ab"
                                                         << QByteArray("\xFF\xFE"
                                                                       "ab")
                                                         << false;
    QTest::newRow("empty file") << "a" << QByteArray() << false;
    QTest::newRow("needle that folds to nothing, binary file")
        << QStringLiteral("\u0301") << QByteArray("\0\xFF", 2) << true;
}

void FolderLogicTest::searchMatchesTheDecodedText() {
    QFETCH(QString, needle);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, matches);
    QCOMPARE(decodedTextMatches(needle, bytes), matches);
    compareFileSearchWithDecodedText(needle, bytes);
}

void FolderLogicTest::searchAgreesWithTheDecodedTextOnMixedTexts() {
    using StringAdditions::TextEncoding;
    const QStringList fragments = {"cafe ",
                                   QStringLiteral("CAF\u00c9"),
                                   QStringLiteral("cafe\u0301"),
                                   " ",
                                   "\n",
                                   QStringLiteral("Stra\u00dfe"),
                                   QStringLiteral("STRA\u1e9eE"),
                                   QStringLiteral("\u0130s"),
                                   QStringLiteral("\u0131l"),
                                   QStringLiteral("\ufb01ne"),
                                   QStringLiteral("\uff21\uff22"),
                                   QStringLiteral("\u03a9mega"),
                                   QStringLiteral("\u65e5\u672c"),
                                   QStringLiteral("\U0001F600"),
                                   QStringLiteral("e\u0301\u0302"),
                                   QStringLiteral("na\u00efve"),
                                   QStringLiteral("\u212a"),
                                   QStringLiteral("\u017f"),
                                   "x",
                                   "Quixotic"};
    const QList<TextEncoding> encodings = {TextEncoding::UTF8,
                                           TextEncoding::UTF8,
                                           TextEncoding::UTF16LittleEndian,
                                           TextEncoding::UTF16BigEndian,
                                           TextEncoding::UTF32LittleEndian,
                                           TextEncoding::Windows1252};
    QRandomGenerator random(31);
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int count = random.bounded(1, 14); count > 0; --count)
            text += fragments[random.bounded(fragments.size())];
        // A stretch of the text, often in another case or form, or a fragment of its own.
        QString needle = fragments[random.bounded(fragments.size())];
        if (random.bounded(4) != 0) {
            const int start = random.bounded(text.size());
            needle = text.mid(start, random.bounded(1, 9));
        }
        switch (random.bounded(4)) {
        case 0:
            needle = needle.toUpper();
            break;
        case 1:
            needle = needle.normalized(QString::NormalizationForm_D);
            break;
        case 2:
            needle = needle.normalized(QString::NormalizationForm_C);
            break;
        }
        TextEncoding encoding = encodings[random.bounded(encodings.size())];
        const bool latin = std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
        });
        if (encoding == TextEncoding::Windows1252 && !latin)
            encoding = TextEncoding::UTF8;
        QByteArray bytes = encoded(text, encoding);
        if (encoding == TextEncoding::UTF16LittleEndian)
            bytes.prepend("\xFF\xFE");
        else if (encoding == TextEncoding::UTF16BigEndian)
            bytes.prepend("\xFE\xFF");
        else if (encoding == TextEncoding::UTF32LittleEndian)
            bytes.prepend(QByteArray("\xFF\xFE\0\0", 4));
        else if (encoding == TextEncoding::UTF8 && random.bounded(5) == 0)
            bytes.prepend("\xEF\xBB\xBF");
        // Now and then a byte that is not valid, or a NUL.
        if (random.bounded(8) == 0)
            bytes.insert(random.bounded(bytes.size() + 1), '\xFF');
        if (random.bounded(12) == 0)
            bytes.insert(random.bounded(bytes.size() + 1), '\0');
        compareFileSearchWithDecodedText(needle, bytes);
        if (QTest::currentTestFailed())
            return;
    }
}

void FolderLogicTest::searchAgreesWithTheDecodedTextAtEveryPlace_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("form");      // how the text holds the needle
    QTest::addColumn<bool>("matches");      // whether the form matches the needle
    QTest::addColumn<QString>("elsewhere"); // a character put at another place each time
    const QString none;
    QTest::newRow("ASCII") << "quixotic"
                           << "QuIxOtIc" << true << none;
    QTest::newRow("ASCII, an accent elsewhere") << "quixotic"
                                                << "QUIXOTIC" << true << QStringLiteral("\u00e9");
    QTest::newRow("ASCII, a CJK character elsewhere")
        << "quixotic"
        << "quixotic" << true << QStringLiteral("\u65e5");
    QTest::newRow("ASCII, its rarest letter late, an accent elsewhere")
        << "lazy"
        << "LaZy" << true << QStringLiteral("\u00e9");
    QTest::newRow("ASCII cut short") << "quixotic"
                                     << "QUIXOTI" << false << none;
    QTest::newRow("ASCII needle, accented text")
        << "cafe" << QStringLiteral("CAF\u00c9") << true << QStringLiteral("\u00df");
    QTest::newRow("accented needle, decomposed text")
        << QStringLiteral("caf\u00e9") << QStringLiteral("Cafe\u0301") << true << none;
    QTest::newRow("sharp s, capital sharp s")
        << QStringLiteral("stra\u00dfe") << QStringLiteral("STRA\u1e9eE") << true << none;
    QTest::newRow("sharp s is not ss")
        << QStringLiteral("stra\u00dfe") << "STRASSE" << false << QStringLiteral("\u00e9");
    QTest::newRow("dotted capital I")
        << "istanbul" << QStringLiteral("\u0130STANBUL") << true << none;
    QTest::newRow("dotless i is not i")
        << "ilik" << QStringLiteral("\u0131l\u0131k") << false << none;
    QTest::newRow("final sigma") << QStringLiteral("\u03c3\u03bf\u03c6\u03bf\u03c2")
                                 << QStringLiteral("\u03a3\u039f\u03a6\u039f\u03a3") << true
                                 << none;
}

void FolderLogicTest::searchAgreesWithTheDecodedTextAtEveryPlace() {
    QFETCH(QString, needle);
    QFETCH(QString, form);
    QFETCH(bool, matches);
    QFETCH(QString, elsewhere);
    // Lines ending in CRLF, long enough to span several blocks of the byte scan, with the
    // letters of the needles all over them but never one of them whole.
    QString filler;
    while (filler.size() < 150)
        filler += "a quiet quay to Quito, six toys\r\n";
    const TestSandbox sandbox;
    for (qsizetype place = 0; place <= filler.size(); ++place) {
        const QString text = filler.left(place) + form + filler.mid(place);
        QCOMPARE(decodedTextMatches(needle, text.toUtf8()), matches);
        // The other character just before the needle, in the stretch the byte scan reads with
        // the needle's start, or anywhere else.
        QString mixed = text;
        if (!elsewhere.isEmpty()) {
            const qsizetype at = place % 2 == 0 ? qMax<qsizetype>(0, place - 3)
                                                : (place * 7 + 3) % (text.size() + 1);
            mixed.insert(at, elsewhere);
        }
        compareFileSearchWithDecodedText(needle, mixed.toUtf8(), sandbox);
        const bool latin =
            std::all_of(mixed.begin(), mixed.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (latin)
            compareFileSearchWithDecodedText(needle, mixed.toLatin1(), sandbox);
        if (QTest::currentTestFailed())
            return;
    }
}

void FolderLogicTest::searchRecursion_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("name and text, all depths")
        << "cafe" << true << QStringList{"Café.txt", "deep.txt", "menu.txt"};
    QTest::newRow("not recursive") << "cafe" << false << QStringList{"Café.txt"};
    QTest::newRow("matching folder and its contents")
        << "notes" << true << QStringList{"inner.txt", "notes"};
    QTest::newRow("hidden folder searched") << "secret" << true << QStringList{"hidden.txt"};
    QTest::newRow("other types never read") << "cafe bar" << true << QStringList{};
}

void FolderLogicTest::searchRecursion() {
    QFETCH(QString, filter);
    QFETCH(bool, recursive);
    QFETCH(QStringList, found);
    TestSandbox sandbox;
    sandbox.writeFile("s/Café.txt", "nothing");
    sandbox.writeFile("s/sub/menu.txt", "Today: CAFÉ au lait");
    sandbox.writeFile("s/sub/deeper/deep.txt", "cafe");
    sandbox.writeFile("s/sub/other.md", "cafe bar");
    sandbox.writeFile("s/notes/inner.txt", "the notes");
    sandbox.writeFile("s/.git/hidden.txt", "secret");
    QCOMPARE(listSynchronously(sandbox.path() + "/s", filter, recursive), found);
}

void FolderLogicTest::searchOfATreeKeepsTheWalkOrder() {
    // Folders whose files several threads share, some matching by name, some by
    // text, one folder by its name.
    TestSandbox sandbox;
    const QString root = sandbox.path() + "/tree";
    int expectedCount = 0;
    const QStringList folders = {"", "/a", "/a/deep", "/b", "/c needle", "/c needle/d"};
    for (const QString &folder : folders) {
        const int files = int(TreeSearch::FilesPerReader) * 2 + 3;
        for (int i = 0; i < files; ++i) {
            const bool byName = i % 7 == 0;
            const bool byText = i % 5 == 0;
            sandbox.writeFile(
                QStringLiteral("tree%1/%2%3.txt").arg(folder, byName ? "Needle " : "note ").arg(i),
                byText ? "a NEEDLE in the text" : "hay");
            expectedCount += byName || byText;
        }
    }
    ++expectedCount; // the folder "c needle"
    // The same search walked in order on one thread.
    const TextSearch search("needle");
    const std::atomic<bool> notCancelled{false};
    std::function<QStringList(const QString &)> walk = [&](const QString &folder) {
        QStringList found;
        const std::optional<PathModelList> entries =
            PathModel::pathModelContentsOfDirectory(folder, false, SyncedTypes);
        for (const PathModelPtr &entry : *entries) {
            if (search.matches(entry->name()) ||
                (!entry->isDirectory() && search.fileMatches(entry->path(), notCancelled)))
                found << entry->path();
            if (entry->isDirectory())
                found << walk(entry->path());
        }
        return found;
    };
    const QStringList inOrder = walk(root);
    QCOMPARE(inOrder.size(), expectedCount);
    for (int round = 0; round < 5; ++round) {
        auto operation = FileListingOperation::create(root, true, "needle", nullptr, SyncedTypes);
        operation->listResultsAtPath(root);
        QStringList found;
        for (const PathModelPtr &entry : operation->results())
            found << entry->path();
        QCOMPARE(found, inOrder);
    }
}

void FolderLogicTest::searchSkipsPipesAndDevices() {
    TestSandbox sandbox;
    const QString folder = sandbox.path() + "/odd";
    QDir().mkpath(folder);
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.txt").constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", folder + "/zero.txt"));
    QVERIFY(QFile::link(folder + "/pipe.txt", folder + "/linkedpipe.txt"));
    sandbox.writeFile("odd/real.txt", "needle");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(listSynchronously(folder, "needle"), QStringList{"real.txt"});
    QVERIFY(timer.elapsed() < 5000);
}

void FolderLogicTest::searchReadsFilesWhoseNamesAreNotUtf8() {
    // A name written in Latin-1 ("café" with one byte for "é") does not decode back to its own
    // bytes; the file is still opened by the bytes its folder lists.
    TestSandbox sandbox;
    const QString folder = sandbox.path() + "/latin";
    QDir().mkpath(folder);
    const QByteArray name = QFile::encodeName(folder) + "/caf\xe9.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    // Removed by its bytes: the sandbox's own removal decodes names, and would leave it behind.
    const auto removeOdd = qScopeGuard([&name] { ::unlink(name.constData()); });
    QCOMPARE(::write(fd, "a needle", 8), ssize_t(8));
    ::close(fd);
    sandbox.writeFile("latin/plain.txt", "hay");
    QCOMPARE(listSynchronously(folder, "needle").size(), 1);
    QCOMPARE(listSynchronously(folder, "hay"), QStringList{"plain.txt"});
}

void FolderLogicTest::namesThatAreNotUtf8KeepTheirBytes_data() {
    QTest::addColumn<QString>("filter");
    QTest::newRow("listing") << QString();
    QTest::newRow("search") << QStringLiteral("needle");
}

// Names that are not UTF-8 (Latin-1, a lone continuation byte, a folder of such a name) beside
// the UTF-8 name they decode to: every entry, listed or found, keeps the bytes the file system
// gave it, is told apart from its twin, and says that its decoded path is not its own.
void FolderLogicTest::namesThatAreNotUtf8KeepTheirBytes() {
    QFETCH(QString, filter);
    TestSandbox sandbox;
    const QString folder = sandbox.path() + "/odd";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const QList<QByteArray> oddFiles{"caf\xe9.txt", "\x80lone.txt", "mixed\xc3.txt"};
    QList<QByteArray> expected;
    for (const QByteArray &name : oddFiles + QList<QByteArray>{"caf\xef\xbf\xbd.txt"}) {
        const QByteArray path = encodedFolder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "a needle", 8), ssize_t(8));
        ::close(fd);
        expected.append(path);
    }
    const QByteArray oddFolder = encodedFolder + "/dossier \xe9t\xe9";
    QVERIFY(::mkdir(oddFolder.constData(), 0700) == 0);
    const QByteArray inside = oddFolder + "/r\xe9sum\xe9.txt";
    const int fd = ::open(inside.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "a needle", 8), ssize_t(8));
    ::close(fd);
    // Removed by their bytes: the sandbox's own removal decodes names.
    const auto removeOdd = qScopeGuard([&] {
        ::unlink(inside.constData());
        ::rmdir(oddFolder.constData());
        for (const QByteArray &path : std::as_const(expected))
            ::unlink(path.constData());
    });
    // A search lists what it finds, below folders too; a listing, the folder's own entries.
    expected.append(filter.isEmpty() ? oddFolder : inside);

    auto operation = FileListingOperation::create(folder, true, filter, nullptr, SyncedTypes);
    operation->listResultsAtPath(folder);
    QList<QByteArray> found;
    QSet<QString> identities;
    for (const PathModelPtr &model : operation->results()) {
        found.append(model->encodedPath());
        identities.insert(model->identity());
        QCOMPARE(model->isPathText(), QFile::encodeName(model->path()) == model->encodedPath());
        QVERIFY(model->lstat());
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
    QCOMPARE(identities.size(), expected.size());
    // Only the twin's UTF-8 name is its own path.
    const auto twin = std::find_if(operation->results().cbegin(), operation->results().cend(),
                                   [](const PathModelPtr &model) { return model->isPathText(); });
    QVERIFY(twin != operation->results().cend());
    QVERIFY((*twin)->encodedPath().endsWith("caf\xef\xbf\xbd.txt"));
    QCOMPARE(std::count_if(operation->results().cbegin(), operation->results().cend(),
                           [](const PathModelPtr &model) { return model->isPathText(); }),
             1);
}

void FolderLogicTest::searchReadsFilesOfAnySize_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("head"); // the file's first bytes (a mark)
    QTest::addColumn<qint64>("offset");   // where the text goes (negative: from the end)
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matches");
    const qint64 piece = TextSearch::PieceSize;
    const qint64 large = qint64(17) << 20;
    const QByteArray cafe = QStringLiteral("un CAF\u00c9 noir").toUtf8();
    QTest::newRow("beyond 16 MiB") << large << QByteArray() << (qint64(16) << 20) + 4096
                                   << QByteArray("the needle") << "NEEDLE" << true;
    QTest::newRow("nowhere in a large file")
        << large << QByteArray() << qint64(0) << QByteArray("a haystack") << "needle" << false;
    QTest::newRow("across a piece boundary")
        << 3 * piece << QByteArray() << piece - 3 << QByteArray("boundary") << "Boundary" << true;
    // "É" is two bytes in UTF-8; the boundary falls between them.
    QTest::newRow("a character cut by the boundary")
        << 3 * piece << QByteArray() << piece - cafe.indexOf("\xc3\x89") - 1 << cafe
        << QStringLiteral("caf\u00e9 noir") << true;
    QTest::newRow("a combining mark after the boundary")
        << 3 * piece << QByteArray() << piece - 4 << QStringLiteral("Cafe\u0301 au lait").toUtf8()
        << "cafe au lait" << true;
    // A surrogate pair cut by the boundary in UTF-16: U+1D400 folds to "a".
    // (The pieces begin after the two bytes of the mark.)
    QByteArray utf16;
    for (const QChar c : QStringLiteral("X\U0001D400Y")) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    QTest::newRow("a surrogate pair cut by the boundary")
        << 3 * piece << QByteArray("\xFF\xFE") << piece - 2 << utf16 << "xay" << true;
    // Not UTF-8 past the first pieces: the whole file is read as Windows-1252.
    QTest::newRow("Windows-1252 found late")
        << 3 * piece << QByteArray() << qint64(-20) << QByteArray("caf\xe9 cr\xe8me")
        << "cafe creme" << true;
    // Found as UTF-8 in the first piece, but a later byte is not UTF-8: read as Windows-1252,
    // the text holds "naÃ¯ve".
    QTest::newRow("UTF-8 that turns out not to be")
        << 3 * piece << QByteArray() << piece / 2
        << QStringLiteral("na\u00efve").toUtf8() + QByteArray(piece, 'x') + "\xff"
        << QStringLiteral("na\u00efve") << false;
}

void FolderLogicTest::searchReadsFilesOfAnySize() {
    QFETCH(qint64, size);
    QFETCH(QByteArray, head);
    QFETCH(qint64, offset);
    QFETCH(QByteArray, text);
    QFETCH(QString, needle);
    QFETCH(bool, matches);
    TestSandbox sandbox;
    const QString path = sandbox.path() + "/big.txt";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Filler text (a line of ASCII, or of UTF-16 after a mark), the text written over it.
    QByteArray line = "lorem ipsum dolor sit amet\n";
    if (!head.isEmpty()) {
        QByteArray wide;
        for (const char c : line)
            wide += c, wide += '\0';
        line = wide;
    }
    QByteArray block;
    while (block.size() < (1 << 20))
        block += line;
    block.truncate(1 << 20);
    QVERIFY(file.write(head) == head.size());
    for (qint64 written = head.size(); written < size; written += block.size())
        QVERIFY(file.write(block.left(qMin<qint64>(block.size(), size - written))) > 0);
    QVERIFY(file.seek(offset < 0 ? size + offset : offset));
    QVERIFY(file.write(text) == text.size());
    file.close();
    const std::atomic<bool> notCancelled{false};
    QCOMPARE(TextSearch(needle).fileMatches(path, notCancelled), matches);
}

void FolderLogicTest::searchHoldsOnePieceAtATime() {
    TestSandbox sandbox;
    const QString path = sandbox.path() + "/large.txt";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray text =
        QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln\n").toUtf8().repeated(4096);
    for (int i = 0; i < 20 * 1024 * 1024 / text.size(); ++i)
        QVERIFY(file.write(text) == text.size());
    QVERIFY(file.write("the end\n") > 0);
    file.close();
    const std::atomic<bool> notCancelled{false};
    HeapWatch heap;
    QVERIFY(TextSearch("THE END").fileMatches(path, notCancelled));
    QVERIFY2(heap.peakGrowth() < 12 * 1024 * 1024, qPrintable(QString::number(heap.peakGrowth())));
}

void FolderLogicTest::cancellation() {
    TestSandbox sandbox;
    for (int i = 0; i < 20; ++i)
        sandbox.writeFile(QStringLiteral("c/%1.txt").arg(i), "match");

    // Cancelled before it starts: finished at once, no call-back at all.
    ListingWaiter before;
    auto early =
        FileListingOperation::create(sandbox.path() + "/c", true, "match", &before, SyncedTypes);
    early->cancel();
    early->start();
    QVERIFY(early->isFinished());
    QTest::qWait(100);
    QCOMPARE(before.started + before.completed, 0);

    // A search that is cancelled stops at its next entry.
    auto stopped =
        FileListingOperation::create(sandbox.path() + "/c", true, "match", nullptr, SyncedTypes);
    stopped->cancel();
    stopped->listResultsAtPath(sandbox.path() + "/c");
    QVERIFY(stopped->results().isEmpty());

    // Cancelled while it runs: whatever it finds never reaches the delegate.
    ListingWaiter during;
    auto running =
        FileListingOperation::create(sandbox.path() + "/c", true, "match", &during, SyncedTypes);
    running->start();
    running->cancel();
    QVERIFY(running->isCancelled());
    QTRY_VERIFY(running->isFinished());
    QTest::qWait(200);
    QCOMPARE(during.started, 1);
    QCOMPARE(during.completed, 0);
}

void FolderLogicTest::newestListingWins() {
    TestSandbox sandbox;
    sandbox.writeFile("n/alpha.txt", "one");
    sandbox.writeFile("n/beta.txt", "two");
    ListingWaiter first;
    ListingWaiter second;
    auto older =
        FileListingOperation::create(sandbox.path() + "/n", true, "alpha", &first, SyncedTypes);
    older->start();
    older->cancel();
    auto newer =
        FileListingOperation::create(sandbox.path() + "/n", true, "beta", &second, SyncedTypes);
    newer->start();
    QTRY_COMPARE(second.completed, 1);
    QTest::qWait(100);
    QCOMPARE(first.completed, 0);
    QCOMPARE(second.results, QStringList{"beta.txt"});
}

void FolderLogicTest::sortOrder_data() {
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<int>("sortFolders");
    QTest::addColumn<QStringList>("order");
    // Entries: b.txt, a.txt, C.txt, folder Z, 10.txt, 2.txt (file dates: 10.txt oldest).
    QTest::newRow("name, folders first")
        << 0 << 0 << QStringList{"Z", "2.txt", "10.txt", "a.txt", "b.txt", "C.txt"};
    QTest::newRow("name, folders last")
        << 0 << 1 << QStringList{"2.txt", "10.txt", "a.txt", "b.txt", "C.txt", "Z"};
    QTest::newRow("name, mixed") << 0 << 2
                                 << QStringList{"2.txt", "10.txt", "a.txt", "b.txt", "C.txt", "Z"};
    QTest::newRow("name descending")
        << 1 << 2 << QStringList{"Z", "C.txt", "b.txt", "a.txt", "10.txt", "2.txt"};
    QTest::newRow("oldest first, folders first")
        << 2 << 0 << QStringList{"Z", "10.txt", "2.txt", "a.txt", "b.txt", "C.txt"};
    QTest::newRow("newest first, mixed")
        << 3 << 2 << QStringList{"Z", "C.txt", "b.txt", "a.txt", "2.txt", "10.txt"};
    QTest::newRow("unknown value sorts by name")
        << 7 << 2 << QStringList{"2.txt", "10.txt", "a.txt", "b.txt", "C.txt", "Z"};
}

void FolderLogicTest::sortOrder() {
    QFETCH(int, sortBy);
    QFETCH(int, sortFolders);
    QFETCH(QStringList, order);
    TestSandbox sandbox;
    const QStringList files{"10.txt", "2.txt", "a.txt", "b.txt", "C.txt"};
    QDateTime stamp = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    for (const QString &file : files) {
        const QString path = sandbox.writeFile("o/" + file, "x");
        QFile handle(path);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(stamp, QFileDevice::FileModificationTime));
        stamp = stamp.addSecs(60);
    }
    QDir().mkpath(sandbox.path() + "/o/Z");
    const timespec times[2] = {{stamp.toSecsSinceEpoch(), 0}, {stamp.toSecsSinceEpoch(), 0}};
    QCOMPARE(
        ::utimensat(AT_FDCWD, QFile::encodeName(sandbox.path() + "/o/Z").constData(), times, 0), 0);
    auto entries =
        PathModel::pathModelContentsOfDirectory(sandbox.path() + "/o", false, SyncedTypes);
    QVERIFY(entries);
    FolderSort::sort(*entries, sortBy, sortFolders, {});
    QCOMPARE(names(*entries), order);
}

void FolderLogicTest::dateSortIsStrictWeakOrdering() {
    // Some entries have a recorded client date that disagrees with their file date, some have only
    // a file date, and one has no date at all. Each entry keeps one key, so the order is
    // transitive and undated entries come last in both directions.
    TestSandbox sandbox;
    QHash<QString, QDateTime> recorded;
    const auto at = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s, Qt::UTC); };
    const QList<std::pair<QString, qint64>> fileDates{
        {"a.txt", 300}, {"b.txt", 100}, {"c.txt", 200}, {"d.txt", 200}};
    for (const auto &[name, seconds] : fileDates) {
        QFile file(sandbox.writeFile("w/" + name, "x"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(at(1'600'000'000 + seconds), QFileDevice::FileModificationTime));
    }
    recorded.insert("a.txt", at(1'600'000'050)); // recorded older than its file date
    recorded.insert("b.txt", at(1'600'000'400));
    const FolderSort::RecordedDate lookup =
        [&](const PathModel &entry) -> std::optional<QDateTime> {
        if (recorded.contains(entry.name()))
            return recorded.value(entry.name());
        return std::nullopt;
    };
    PathModelList entries =
        *PathModel::pathModelContentsOfDirectory(sandbox.path() + "/w", false, SyncedTypes);
    entries.append(std::make_shared<PathModel>(sandbox.path() + "/w", "gone.txt", false));

    for (qint64 sortBy : {2, 3}) {
        QList<FolderSort::Key> keys;
        for (const PathModelPtr &entry : std::as_const(entries))
            keys << FolderSort::keyFor(*entry, sortBy, lookup);
        const auto less = [&](int x, int y) {
            return FolderSort::compare(keys[x], keys[y], sortBy, 2) < 0;
        };
        for (int x = 0; x < keys.size(); ++x) {
            QVERIFY(!less(x, x));
            for (int y = 0; y < keys.size(); ++y) {
                if (less(x, y))
                    QVERIFY(!less(y, x));
                for (int z = 0; z < keys.size(); ++z) {
                    if (less(x, y) && less(y, z))
                        QVERIFY(less(x, z));
                    const bool xyEqual = !less(x, y) && !less(y, x);
                    const bool yzEqual = !less(y, z) && !less(z, y);
                    if (xyEqual && yzEqual)
                        QVERIFY(!less(x, z) && !less(z, x));
                }
            }
        }
        PathModelList sorted = entries;
        FolderSort::sort(sorted, sortBy, 2, lookup);
        const QStringList order = names(sorted);
        QCOMPARE(order.last(), QStringLiteral("gone.txt"));
        // c.txt and d.txt share their date, so their relative order is the listing's.
        const QStringList middle{order[1], order[2]};
        QVERIFY(middle.contains("c.txt") && middle.contains("d.txt"));
        QCOMPARE(order[0], sortBy == 2 ? QStringLiteral("a.txt") : QStringLiteral("b.txt"));
        QCOMPARE(order[3], sortBy == 2 ? QStringLiteral("b.txt") : QStringLiteral("a.txt"));
    }
}

void FolderLogicTest::rowDifferenceTurnsOldIntoNew() {
    QRandomGenerator random(20261214);
    const auto randomList = [&random](int pool) {
        QStringList keys;
        for (int k = 0; k < pool; ++k) {
            if (random.bounded(3) != 0)
                keys << QStringLiteral("k%1").arg(k);
        }
        std::shuffle(keys.begin(), keys.end(), std::mt19937(random.generate()));
        return keys;
    };
    for (int round = 0; round < 2000; ++round) {
        const int pool = int(random.bounded(12));
        const QStringList oldKeys = randomList(pool);
        const QStringList newKeys = randomList(pool);
        const RowDifference difference = RowDifference::between(oldKeys, newKeys);
        QCOMPARE(difference.applied(oldKeys, newKeys), newKeys);
        QVERIFY(std::is_sorted(difference.deletions.cbegin(), difference.deletions.cend()));
        QVERIFY(std::is_sorted(difference.insertions.cbegin(), difference.insertions.cend()));
    }
    // A pure insertion or removal touches only that row.
    const RowDifference inserted = RowDifference::between({"a", "c"}, {"a", "b", "c"});
    QVERIFY(inserted.deletions.isEmpty());
    QCOMPARE(inserted.insertions, (QList<qsizetype>{1}));
    const RowDifference renamed = RowDifference::between({"a", "b", "c"}, {"a", "c", "d"});
    QCOMPARE(renamed.deletions, (QList<qsizetype>{1}));
    QCOMPARE(renamed.insertions, (QList<qsizetype>{2}));
}

void FolderLogicTest::debounce_data() {
    // Steps: "t@0.1:x" types x at 0.1 s, "r@0.3" presses return, "c@0.2" presses the clear
    // button. Expected: the times at which the list hears of the text, and the texts it reads.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("five keys, one search after the last")
        << QStringList{"t@0:c", "t@0.4:a", "t@0.8:f", "t@1.2:e", "t@1.6:s"} << QList<double>{2.1}
        << QStringList{"cafes"};
    QTest::newRow("pauses make separate searches")
        << QStringList{"t@0:a", "t@1:b"} << QList<double>{0.5, 1.5} << QStringList{"a", "ab"};
    QTest::newRow("return overtakes a pending change")
        << QStringList{"t@0:a", "r@0.2"} << QList<double>{0.2} << QStringList{"a"};
    QTest::newRow("clear reports the empty field on the next turn")
        << QStringList{"t@0:a", "c@0.3"} << QList<double>{0.3} << QStringList{""};
}

void FolderLogicTest::debounce() {
    QFETCH(QStringList, steps);
    QFETCH(QList<double>, times);
    QFETCH(QStringList, texts);
    FakeDelayedCalls clock;
    SearchRecorder recorder(&clock);
    SearchViewController controller;
    controller.setDelayedCalls(&clock);
    controller.setDelegate(&recorder);
    SearchView *field = controller.searchViewField();
    for (const QString &step : steps) {
        const double at = step.section('@', 1).section(':', 0, 0).toDouble();
        clock.advanceTo(at);
        if (step.startsWith('t')) {
            field->setText(field->text() + step.section(':', 1));
            controller.textDidChangeByEditing(field->text());
        } else if (step.startsWith('r')) {
            controller.textFieldShouldReturn();
        } else if (step.startsWith('c')) {
            field->clearAndBecomeFirstResponder();
        }
    }
    clock.advanceTo(10);
    QCOMPARE(recorder.texts, texts);
    QCOMPARE(recorder.times.size(), times.size());
    for (int i = 0; i < times.size(); ++i)
        QVERIFY2(qAbs(recorder.times[i] - times[i]) < 1e-3,
                 qPrintable(QString::number(recorder.times[i])));
}

QTEST_MAIN(FolderLogicTest)
#include "tst_folderlogic.moc"
