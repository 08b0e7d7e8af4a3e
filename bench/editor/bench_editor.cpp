// Opens a long text and types at its end, either in the editor (paragraph numbers, lined paper
// and line spacing on), in the editor with snippet expansion on and 1,000 snippets loaded, in
// the editor with the live word count on, in the editor with every writing aid on (those and
// the block caret, typewriter scrolling, the live word count, the reading-time label, which is
// asked at every scroll as the pane asks it, and the highlights of a search), or in a bare
// QTextEdit, and prints the figures of that one process:
//   first_paint_ms median_key_ms p99_key_ms peak_kb [count_ms one_count_ms counts_shown keystrokes]
// first_paint_ms: from the start until the first paint of the text ends (the work the editor
// leaves for the turn of the loop after it not included); count_ms: from the last keystroke until
// the live word count shows the final text's count; one_count_ms: what one count of the whole text
// takes on the main thread; counts_shown: how many counts the word-count button showed while the
// keys were typed (the editor keeps the words of each paragraph and counts only the paragraph
// typed in, so one per keystroke, and count_ms 0). peak_kb is read before the benchmark makes any
// text of its own.
// Usage: bench_editor kelvora|kelvora-snippets|kelvora-wordcount|kelvora-aids|qtextedit <file>

#include "Figures.h"
#include "WritingAids.h"
#include "components/snippets/SnippetStore.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/search/FileViewSearch.h"
#include "platform/UserDefaults.h"
#include "platform/ui/scroll/ScrollModel.h"
#include "shell/ShellKeys.h"
#include "shell/support/StringAdditions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Keystrokes = 300;

// Notes when the first paint of a widget ends, timed on clock.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer &clock)
        : m_clock(clock) {}

    bool painted() const { return m_paintedMs >= 0; }
    double paintedMs() const { return m_paintedMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !painted()) {
            watched->removeEventFilter(this);
            // Through the event filters left, the text edit's among them: a viewport draws
            // nothing of its own, its text edit paints it.
            QCoreApplication::sendEvent(watched, event);
            // Timed here: what the same turn of the loop does after the paint is not part of it.
            m_paintedMs = double(m_clock.nsecsElapsed()) / 1e6;
            return true;
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    double m_paintedMs = -1;
};

// Snippets none of the typed words is, some with a delimiter inside ("ab12.x").
void loadThousandSnippets() {
    QMap<QString, snippets::Snippet> loaded;
    for (int i = 0; i < 1000; ++i) {
        const QString abbreviation =
            i % 4 == 0 ? QStringLiteral("ab%1.x").arg(i) : QStringLiteral("zq%1").arg(i);
        const auto rule =
            i % 3 == 0 ? snippets::AbbreviationCase::Adapt : snippets::AbbreviationCase::Sensitive;
        loaded.insert(abbreviation, snippets::Snippet{QStringLiteral("snippet %1").arg(i), rule});
    }
    snippets::SnippetStore::storeSnippets(loaded, QDateTime::currentDateTime());
}

void waitForPaint(const FirstPaint &paint) {
    while (!paint.painted())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_editor "
                             "kelvora|kelvora-snippets|kelvora-wordcount|kelvora-aids|qtextedit "
                             "<file>\n");
        return 2;
    }
    const bool withSnippets = qstrcmp(argv[1], "kelvora-snippets") == 0;
    const bool everyAid = qstrcmp(argv[1], "kelvora-aids") == 0;
    const bool wordCount = everyAid || qstrcmp(argv[1], "kelvora-wordcount") == 0;
    const bool kelvora = withSnippets || wordCount || qstrcmp(argv[1], "kelvora") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    setWritingAids(wordCount, everyAid);
    platform::UserDefaults::standard().setBool(shell::TextExpanderEnabledDefaultsKey, withSnippets);
    if (withSnippets)
        loadThousandSnippets();

    QElapsedTimer clock;
    FirstPaint paint(clock);
    clock.start();
    QWidget *window = nullptr;
    QTextEdit *edit = nullptr;
    std::unique_ptr<editor::FileViewController> controller;
    std::unique_ptr<QTextEdit> bare;
    if (kelvora) {
        controller = std::make_unique<editor::FileViewController>(path);
        editor::FileView *view = controller->fileView();
        view->resize(1024, 768);
        controller->viewWillAppear(false);
        controller->viewDidLoad();
        // The first pass runs on the next turn of the loop, before the first paint.
        QApplication::processEvents();
        edit = view->textEdit();
        window = view;
        if (withSnippets && !controller->textExpander()) {
            std::fprintf(stderr, "snippet expansion is not in front of the editor\n");
            return 1;
        }
    } else {
        bare = std::make_unique<QTextEdit>();
        bare->setAcceptRichText(false);
        bare->resize(1024, 768);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        bare->setPlainText(QString::fromUtf8(file.readAll()));
        edit = bare.get();
        window = bare.get();
    }
    edit->viewport()->installEventFilter(&paint);
    window->show();
    waitForPaint(paint);
    const double firstPaint = paint.paintedMs();
    // The turn of the loop after the first paint, which comes before anything the user does: the
    // editor settles there what its text's first sight did not wait for.
    QApplication::processEvents();

    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    edit->setFocus();
    if (everyAid) {
        editor::FileView *view = controller->fileView();
        view->search()->scrollToString(QStringLiteral("garden"), editor::FileViewSearch::Next);
        // The pane's reading-time label reads both figures at every scroll of the text.
        QObject::connect(view->model(), &platform::ScrollModel::contentOffsetChanged, view, [view] {
            if (view->readingTimeWordCount() != 0)
                view->remainingReadingMinutes();
        });
        view->setSelectedRange({view->textLength(), 0});
    }
    QApplication::processEvents();
    std::vector<double> keys;
    keys.reserve(Keystrokes);
    QString shownCount;
    int countsShown = 0;
    const QString letters = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    for (int i = 0; i < Keystrokes; ++i) {
        const QString text = letters.mid(i % letters.size(), 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QElapsedTimer key;
        key.start();
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
        // Layout and the paint of what changed.
        QApplication::processEvents();
        keys.push_back(double(key.nsecsElapsed()) / 1e6);
        if (wordCount && controller->totalWords() != shownCount) {
            shownCount = controller->totalWords();
            ++countsShown;
        }
    }
    const long peak = peakKilobytes();
    double countMs = 0;
    double oneCountMs = 0;
    if (wordCount) {
        QElapsedTimer oneCount;
        oneCount.start();
        quint64 words = 0;
        const QString text = controller->fileView()->text();
        StringAdditions::statistics(text, nullptr, &words, nullptr);
        oneCountMs = double(oneCount.nsecsElapsed()) / 1e6;
        const QString expected =
            editor::FileViewController::liveWordCountText(words, quint64(text.size()), false);
        QElapsedTimer counting;
        counting.start();
        while (controller->totalWords() != expected)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        countMs = double(counting.nsecsElapsed()) / 1e6;
    }
    std::printf("%s first_paint_ms=%.1f median_key_ms=%.3f p99_key_ms=%.3f peak_kb=%ld", argv[1],
                firstPaint, percentile(keys, 0.5), percentile(keys, 0.99), peak);
    if (wordCount)
        std::printf(" count_ms=%.1f one_count_ms=%.1f counts_shown=%d keystrokes=%d", countMs,
                    oneCountMs, countsShown, Keystrokes);
    std::printf("\n");
    if (controller)
        controller->session()->cancelAutosave();
    return 0;
}
