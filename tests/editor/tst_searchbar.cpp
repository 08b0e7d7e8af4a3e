#include "FakeClock.h"
#include "TestSandbox.h"

#include "editor/FileSearchController.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/search/FileViewSearch.h"
#include "editor/search/SearchReplaceBar.h"
#include "folders/SearchView.h"
#include "platform/UserDefaults.h"
#include "shell/ShellKeys.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using editor::FileSearchController;
using editor::SearchReplaceBar;
using platform::TextRange;

Q_DECLARE_METATYPE(QList<TextRange>)

namespace {

// An editor over one file, its text view and its search field side by side in a window.
struct Searching {
    TestSandbox sandbox;
    FakeClock clock;
    QWidget window;
    std::unique_ptr<editor::FileViewController> editor;

    explicit Searching(const QByteArray &contents) {
        const QString path = sandbox.writeFile(QStringLiteral("Documents/Text.txt"), contents);
        editor = std::make_unique<editor::FileViewController>(path, nullptr, &clock);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(search()->searchViewController()->searchView());
        layout->addWidget(editor->fileView());
        window.resize(500, 450);
        editor->viewWillAppear(false);
        editor->viewDidLoad();
        window.show();
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(editor->fileView()->text(), QString::fromUtf8(contents));
    }

    FileSearchController *search() const { return editor->searchController(); }
    SearchReplaceBar *bar() const { return search()->toolBar(); }
    QString count() const { return bar()->countLabel()->text(); }
    editor::FileView *view() const { return editor->fileView(); }

    // The search field's text, as it reaches the editor once typing pauses.
    void searchFor(const QString &text) {
        search()->searchViewController()->searchViewField()->setText(text);
        search()->searchViewTextDidChange(search()->searchViewController());
    }
    QString current() const {
        const TextRange range = view()->search()->rangeOfFoundString();
        return range.location < 0 ? QString() : view()->text().mid(range.location, range.length);
    }
    void replaceWith(const QString &text) {
        bar()->replaceField()->setText(text);
        QTest::keyClick(bar()->replaceField(), Qt::Key_Return);
    }
};

} // namespace

class SearchBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsAndWrapsRound_data();
    void countsAndWrapsRound();
    void emptySearchClearsEverything();
    void replaceTakesTheCurrentMatch_data();
    void replaceTakesTheCurrentMatch();
    void exitSearchClearsAndReturnsToTheText();
    void barShowsWhileTheSearchFieldHasTheKeyboard();
    void searchKeysWorkFromTheSearchField();
    void typewriterKeepsTheCaretLineInTheMiddle();
};

void SearchBarTest::countsAndWrapsRound_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("steps"); // n: Next, p: Prev
    QTest::addColumn<QStringList>("counts");
    QTest::newRow("first of five") << QByteArray("cat Cat CAT cat cAt") << "cat"
                                   << "" << QStringList{"1/5"};
    QTest::newRow("next past the last wraps")
        << QByteArray("cat Cat CAT cat cAt") << "cat"
        << "nnnnn" << QStringList{"1/5", "2/5", "3/5", "4/5", "5/5", "1/5"};
    QTest::newRow("prev before the first wraps") << QByteArray("cat Cat CAT") << "cat"
                                                 << "p" << QStringList{"1/3", "3/3"};
    QTest::newRow("no match") << QByteArray("a dog") << "cat"
                              << "n" << QStringList{"0/0", "0/0"};
    QTest::newRow("empty text") << QByteArray() << "cat"
                                << "" << QStringList{"0/0"};
    QTest::newRow("beyond the basic plane")
        << QByteArray("\xf0\x9d\x92\xb3 x \xf0\x9d\x92\xb3") << "\U0001D4B3"
        << "n" << QStringList{"1/2", "2/2"};
    QTest::newRow("match at the very end") << QByteArray("abc abc") << "abc"
                                           << "n" << QStringList{"1/2", "2/2"};
}

void SearchBarTest::countsAndWrapsRound() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, search);
    QFETCH(QString, steps);
    QFETCH(QStringList, counts);
    Searching searching(contents);
    QCOMPARE(searching.count(), QStringLiteral("0/0"));
    searching.searchFor(search);
    QStringList seen{searching.count()};
    for (const QChar step : steps) {
        QTest::mouseClick(step == QLatin1Char('n') ? searching.bar()->nextButton()
                                                   : searching.bar()->previousButton(),
                          Qt::LeftButton);
        seen.append(searching.count());
    }
    QCOMPARE(seen, counts);
}

void SearchBarTest::emptySearchClearsEverything() {
    Searching searching("one two one");
    searching.searchFor(QStringLiteral("one"));
    QVERIFY(!searching.view()->search()->highlightedRanges().isEmpty());
    searching.searchFor(QString());
    QCOMPARE(searching.count(), QStringLiteral("0/0"));
    QVERIFY(searching.view()->search()->highlightedRanges().isEmpty());
    QVERIFY(!searching.view()->search()->isSearching());
}

void SearchBarTest::replaceTakesTheCurrentMatch_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("search");
    // The replace field's texts, each sent with Return; after each, the text, the count and the
    // match the search stands on.
    QTest::addColumn<QStringList>("replacements");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QList<TextRange>>("found");
    QTest::newRow("replaces the current match and moves on")
        << QByteArray("red green red blue red") << "RED" << QStringList{"pink"}
        << QStringList{"pink green red blue red"} << QStringList{"1/2"}
        << QList<TextRange>{{11, 3}};
    // Not the "a"s it just put in, and round to the first again.
    QTest::newRow("goes on after the replacement")
        << QByteArray("a b a") << "a" << QStringList{"aa", "aa"} << QStringList{"aa b a", "aa b aa"}
        << QStringList{"3/3", "1/4"} << QList<TextRange>{{5, 1}, {0, 1}};
    QTest::newRow("the same text or nothing does nothing")
        << QByteArray("Word word") << "word" << QStringList{"Word", ""}
        << QStringList{"Word word", "Word word"} << QStringList{"1/2", "1/2"}
        << QList<TextRange>{{0, 4}, {0, 4}};
}

void SearchBarTest::replaceTakesTheCurrentMatch() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, search);
    QFETCH(QStringList, replacements);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, counts);
    QFETCH(QList<TextRange>, found);
    Searching searching(contents);
    searching.searchFor(search);
    QStringList history{QString::fromUtf8(contents)};
    for (qsizetype step = 0; step < replacements.size(); ++step) {
        searching.replaceWith(replacements.at(step));
        QCOMPARE(searching.view()->text(), texts.at(step));
        QCOMPARE(searching.count(), counts.at(step));
        QCOMPARE(searching.view()->search()->rangeOfFoundString(), found.at(step));
        if (texts.at(step) != history.constLast())
            history.append(texts.at(step));
    }
    // A replacement counts as typing (marked changed, autosave armed); one that changes nothing
    // does not.
    const bool changed = history.size() > 1;
    QCOMPARE(searching.editor->session()->hasUnsavedChanges(), changed);
    QCOMPARE(searching.editor->session()->isAutosaveArmed(), changed);
    // Each replacement is undone as one edit.
    for (qsizetype step = history.size() - 2; step >= 0; --step) {
        searching.view()->undo();
        QCOMPARE(searching.view()->text(), history.at(step));
    }
}

void SearchBarTest::exitSearchClearsAndReturnsToTheText() {
    Searching searching("find me, find me");
    searching.searchFor(QStringLiteral("find"));
    searching.bar()->replaceField()->setText(QStringLiteral("lose"));
    searching.editor->exitSearch(nullptr);
    QCOMPARE(searching.search()->searchViewController()->searchText(), QString());
    QCOMPARE(searching.bar()->replaceField()->text(), QString());
    QCOMPARE(searching.count(), QStringLiteral("0/0"));
    QVERIFY(searching.view()->search()->highlightedRanges().isEmpty());
    QTRY_VERIFY(searching.view()->isFirstResponder());
    // Beginning a new search starts with an empty replace field too.
    searching.bar()->replaceField()->setText(QStringLiteral("lose"));
    searching.editor->keyCommandBeginSearch(nullptr);
    QCOMPARE(searching.bar()->replaceField()->text(), QString());
}

void SearchBarTest::barShowsWhileTheSearchFieldHasTheKeyboard() {
    Searching searching("text");
    QWidget *field = searching.search()->searchViewController()->searchView();
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(searching.bar()->isVisible());
    QCOMPARE(searching.bar()->geometry().bottom(), searching.view()->height() - 1);
    QCOMPARE(searching.bar()->height(), SearchReplaceBar::Height);
    // The bar's own field keeps it up.
    searching.bar()->replaceField()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(searching.bar()->replaceField()->hasFocus());
    QVERIFY(searching.bar()->isVisible());
    searching.view()->becomeFirstResponder();
    QTRY_VERIFY(!searching.bar()->isVisible());
}

void SearchBarTest::searchKeysWorkFromTheSearchField() {
    Searching searching("dot dot dot");
    QWidget *field = searching.search()->searchViewController()->searchView();
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());
    searching.searchFor(QStringLiteral("dot"));
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(searching.count(), QStringLiteral("2/3"));
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    QCOMPARE(searching.count(), QStringLiteral("3/3"));
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F));
    QCOMPARE(searching.count(), QStringLiteral("0/0"));
    QTRY_VERIFY(searching.view()->isFirstResponder());
}

void SearchBarTest::typewriterKeepsTheCaretLineInTheMiddle() {
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    Searching searching(text);
    platform::UserDefaults::standard().setBool(shell::EnableTypewriterMode, true);
    editor::FileView *view = searching.view();
    view->setSelectedRange({qsizetype(text.size()) / 2, 0});
    QTest::keyClick(view->textEdit(), Qt::Key_X);
    platform::UserDefaults::standard().removeObject(shell::EnableTypewriterMode);
    const QRectF caret = view->caretRectForPosition(view->selectedRange().location);
    QCOMPARE(view->contentOffset().y(), caret.top() - view->height() / 2.0);
}

QTEST_MAIN(SearchBarTest)
#include "tst_searchbar.moc"
