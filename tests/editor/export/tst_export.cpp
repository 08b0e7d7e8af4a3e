#include "TestSandbox.h"

#include "editor/export/DocumentPrinter.h"
#include "editor/export/EditorTitleMenu.h"
#include "editor/export/PdfExporter.h"
#include "editor/export/WordCountMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a PDF through poppler's pdftotext, pages split by form feeds.
QStringList pdfPages(const QString &path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(0x0c));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int pdfPageCount(const QString &path) {
    // Each page object of the file, whatever its contents.
    const QByteArray bytes = readBytes(path);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(bytes).count(page));
}

QString numberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1 of the document").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Every "line N" in the pages, in reading order.
QList<int> lineNumbersIn(const QStringList &pages) {
    QList<int> numbers;
    static const QRegularExpression line(QStringLiteral("line (\\d+) of the document"));
    for (const QString &page : pages) {
        auto matches = line.globalMatch(page);
        while (matches.hasNext())
            numbers << matches.next().captured(1).toInt();
    }
    return numbers;
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfPagesAndNumbers_data();
    void pdfPagesAndNumbers();
    void pdfReplacesOnlyWhenComplete();
    void printsTheChosenPages();
    void printRangeOutsideTheDocument();
    void wordCountMessage_data();
    void wordCountMessage();
    void titleMenuRows_data();
    void titleMenuRows();

private:
    bool m_poppler = false;
};

void ExportTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_poppler = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

void ExportTest::pdfPagesAndNumbers_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("minimumPages");
    QTest::addColumn<int>("maximumPages");
    QTest::newRow("empty text: one page") << 0 << 1 << 1;
    QTest::newRow("one line") << 1 << 1 << 1;
    // 648 points of 12-point lines hold some forty lines a page.
    QTest::newRow("several pages") << 150 << 3 << 5;
}

void ExportTest::pdfPagesAndNumbers() {
    QFETCH(int, lines);
    QFETCH(int, minimumPages);
    QFETCH(int, maximumPages);
    TestSandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/Story.pdf");
    platform::Error error;
    QVERIFY2(editor::PdfExporter::write(numberedLines(lines), QFont(), path, &error),
             qPrintable(error.description()));
    QVERIFY(readBytes(path).startsWith("%PDF-"));
    const int pages = pdfPageCount(path);
    QVERIFY2(pages >= minimumPages && pages <= maximumPages, qPrintable(QString::number(pages)));
    if (!m_poppler)
        return;
    const QStringList text = pdfPages(path);
    QCOMPARE(text.size(), pages);
    for (int i = 0; i < pages; ++i)
        QVERIFY2(text[i].contains(QStringLiteral("Page %1").arg(i + 1)), qPrintable(text[i]));
    // No line lost or doubled where a page ends.
    QList<int> expected;
    for (int i = 1; i <= lines; ++i)
        expected << i;
    QCOMPARE(lineNumbersIn(text), expected);
}

void ExportTest::pdfReplacesOnlyWhenComplete() {
    TestSandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/Story.pdf");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();
    QVERIFY(editor::PdfExporter::write(QStringLiteral("Hello"), QFont(), path));
    QVERIFY(readBytes(path).startsWith("%PDF-"));

    // A place that cannot hold a file (its folder is a file): an error naming it, and the file
    // in the way keeps its contents.
    const QString blocker = sandbox.writeFile(QStringLiteral("Blocker"), "kept");
    platform::Error error;
    QVERIFY(!editor::PdfExporter::write(QStringLiteral("Hello"), QFont(),
                                        blocker + QStringLiteral("/Story.pdf"), &error));
    QVERIFY(error);
    QVERIFY2(error.description().contains(QStringLiteral("Story.pdf")),
             qPrintable(error.description()));
    QCOMPARE(readBytes(blocker), QByteArray("kept"));
    QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Blocker", "Story.pdf"}));
}

void ExportTest::printsTheChosenPages() {
    TestSandbox sandbox;
    QPrinter printer(QPrinter::HighResolution);
    editor::DocumentPrinter::prepare(&printer, QStringLiteral("kelvora Story.txt"));
    QCOMPARE(printer.docName(), QStringLiteral("kelvora Story.txt"));
    QCOMPARE(printer.colorMode(), QPrinter::GrayScale);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(sandbox.path() + QStringLiteral("/All.pdf"));
    const QString text = numberedLines(150);
    QVERIFY(editor::DocumentPrinter::print(text, QFont(), &printer));
    const int allPages = pdfPageCount(printer.outputFileName());
    QVERIFY(allPages >= 3);

    QPrinter second(QPrinter::HighResolution);
    editor::DocumentPrinter::prepare(&second, QStringLiteral("kelvora Story.txt"));
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(sandbox.path() + QStringLiteral("/Second.pdf"));
    second.setPrintRange(QPrinter::PageRange);
    second.setFromTo(2, 2);
    QVERIFY(editor::DocumentPrinter::print(text, QFont(), &second));
    QCOMPARE(pdfPageCount(second.outputFileName()), 1);
    if (!m_poppler)
        return;
    const QList<int> all = lineNumbersIn(pdfPages(printer.outputFileName()));
    QCOMPARE(all.size(), 150);
    const QList<int> page2 = lineNumbersIn(pdfPages(second.outputFileName()));
    QVERIFY(!page2.isEmpty());
    QVERIFY(page2.first() > 1);
    QCOMPARE(page2, all.mid(all.indexOf(page2.first()), page2.size()));
}

void ExportTest::printRangeOutsideTheDocument() {
    TestSandbox sandbox;
    QPrinter printer(QPrinter::HighResolution);
    editor::DocumentPrinter::prepare(&printer, QStringLiteral("kelvora Note.txt"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(sandbox.path() + QStringLiteral("/None.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(5, 6);
    platform::Error error;
    QVERIFY(!editor::DocumentPrinter::print(QStringLiteral("short"), QFont(), &printer, &error));
    QVERIFY(error);
}

void ExportTest::wordCountMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("message");
    QTest::newRow("one selected word") << "Happy" << true << "1 words\n1 paragraphs\n5 characters.";
    QTest::newRow("whole text, no full stop")
        << "One two.\nThree." << false << "3 words\n2 paragraphs\n15 characters";
    QTest::newRow("empty text") << "" << false << "0 words\n0 paragraphs\n0 characters";
    QTest::newRow("thousands grouped") << QStringLiteral("word ").repeated(1024) << false
                                       << "1,024 words\n1 paragraphs\n5,120 characters";
}

void ExportTest::wordCountMessage() {
    QFETCH(QString, text);
    QFETCH(bool, selection);
    QFETCH(QString, message);
    QCOMPARE(editor::WordCountMessage::forText(text, selection), message);
}

void ExportTest::titleMenuRows_data() {
    QTest::addColumn<bool>("local");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("document of the Documents folder")
        << true << QStringList{"Print",
                               "Email",
                               "Rename",
                               "Word Count",
                               "-",
                               "Export To Cloud Storage",
                               "Export As PDF",
                               "-",
                               "Open In...",
                               "-",
                               "Sync All Now"};
    QTest::newRow("outside document: no rename, no sync")
        << false
        << QStringList{"Print",         "Email", "Word Count", "-", "Export To Cloud Storage",
                       "Export As PDF", "-",     "Open In..."};
}

void ExportTest::titleMenuRows() {
    QFETCH(bool, local);
    QFETCH(QStringList, rows);
    QStringList seen;
    for (const shell::MenuViewItem &item : editor::EditorTitleMenu::items(local, true)) {
        if (item.separator) {
            seen << QStringLiteral("-");
            continue;
        }
        QVERIFY(item.enabled);
        QCOMPARE(item.indentationLevel, 1);
        seen << item.text;
    }
    QCOMPARE(seen, rows);
}

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
