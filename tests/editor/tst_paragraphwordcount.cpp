#include "editor/ParagraphWordCount.h"

#include "shell/support/StringAdditions.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

quint64 wordsIn(const QString &text) {
    quint64 words = 0;
    StringAdditions::statistics(text, nullptr, &words, nullptr);
    return words;
}

// Long enough to be counted on another thread while the document takes it in. No two lines in a
// row have as many words, and the first and last lines differ too: a count given to the
// paragraph next to its own shows in every sum.
QString longText() {
    QString text = QStringLiteral("A draft that opens with a longer first line of words\n");
    for (int line = 1; text.size() < 300 * 1024; ++line) {
        text += QStringLiteral("Line %1").arg(line);
        for (int word = 0; word < line % 5; ++word)
            text += QStringLiteral(" word");
        text += QLatin1Char('\n');
    }
    return text + QStringLiteral("The end\n");
}

} // namespace

// The words of a long text are counted line by line on another thread while the document loads
// it; the counts reach the paragraphs later. A change made before then, above or inside a
// paragraph, must not give any paragraph the count of the line that stood at its place.
class ParagraphWordCountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsMadeWhileLoadingMeetTheirOwnParagraphs_data();
    void countsMadeWhileLoadingMeetTheirOwnParagraphs();
};

void ParagraphWordCountTest::countsMadeWhileLoadingMeetTheirOwnParagraphs_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    const int firstLine = int(longText().indexOf(QLatin1Char('\n'))) + 1;
    QTest::newRow("the first line deleted") << 0 << firstLine << QString();
    QTest::newRow("a line added at the top") << 0 << 0 << QStringLiteral("New words on top\n");
    QTest::newRow("a paragraph split in two") << firstLine + 3 << 0 << QStringLiteral("\n");
}

void ParagraphWordCountTest::countsMadeWhileLoadingMeetTheirOwnParagraphs() {
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QTextDocument document;
    editor::ParagraphWordCount count(&document);
    const QString text = longText();
    count.countWhileLoading(text, [&] { QTextCursor(&document).insertText(text); });

    QTextCursor edit(&document);
    edit.setPosition(position);
    edit.setPosition(position + removed, QTextCursor::KeepAnchor);
    edit.insertText(inserted);

    const QString shown = document.toPlainText();
    QCOMPARE(count.words(), wordsIn(shown));
    const QTextBlock middle = document.findBlockByNumber(document.blockCount() / 2);
    QCOMPARE(count.wordsFrom(middle.position()), wordsIn(shown.mid(middle.position())));
}

QTEST_MAIN(ParagraphWordCountTest)
#include "tst_paragraphwordcount.moc"
