// Searches a 1 MB text in a text view and prints, in milliseconds:
//   search step (the first, which lists every match), later steps, a highlight pass after a
//   scroll, a full repaint with highlights, and the median and worst keystroke typed while
//   matches are highlighted (each keystroke ends the search).
// Usage: bench_search_highlight [search text]   (default "e": about one match in twelve)

#include "components/matchcursor/MatchCursor.h"
#include "editor/search/FileViewSearch.h"
#include "platform/ui/text/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class SearchedTextView : public platform::TextView {
public:
    editor::FileViewSearch *search = nullptr;

protected:
    void textDidChange() override {
        if (search)
            search->textChanged();
    }
};

QString megabyteOfText() {
    const QString paragraph = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the evening settles over the hills; "
        "every line here is long enough to wrap twice in a narrow editor window.\n");
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += paragraph;
    return text;
}

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const QString needle = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("e");

    SearchedTextView view;
    editor::FileViewSearch search(&view);
    view.search = &search;
    view.resize(700, 900);
    view.show();
    view.setText(megabyteOfText());
    search.setSearchOptions(matchcursor::MatchCursor::CaseInsensitive);
    search.setCircularSearch(true);
    search.setScrollPosition(editor::FileViewSearch::Middle);
    search.setAnimatedSearch(false);
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    search.scrollToString(needle, editor::FileViewSearch::Next);
    const double firstStep = msSince(timer);

    timer.restart();
    for (int i = 0; i < 20; ++i)
        search.scrollToString(needle, editor::FileViewSearch::Next);
    const double laterStep = msSince(timer) / 20;

    view.setContentOffset(QPointF(0, 20000));
    timer.restart();
    search.highlightOccurrencesInMaskedVisibleRange();
    const double pass = msSince(timer);

    timer.restart();
    view.textEdit()->viewport()->repaint();
    const double paint = msSince(timer);
    const qsizetype highlighted = search.highlightedRanges().size();

    const qsizetype matches = search.numberOfMatches();
    view.becomeFirstResponder();
    // Keystrokes with nothing searched, then each meeting a search in progress with its
    // highlights on screen (which it ends).
    const auto typeKeys = [&](bool searching) {
        std::vector<double> keys;
        for (int i = 0; i < 50; ++i) {
            if (searching)
                search.scrollToString(needle, editor::FileViewSearch::Next);
            view.textEdit()->viewport()->repaint();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            timer.restart();
            QCoreApplication::sendEvent(view.textEdit(), &press);
            view.textEdit()->viewport()->repaint();
            keys.push_back(msSince(timer));
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const std::vector<double> plain = typeKeys(false);
    const std::vector<double> keys = typeKeys(true);
    std::printf("matches %lld highlighted %lld\n", qlonglong(matches), qlonglong(highlighted));
    std::printf("plain_median_key_ms %.2f plain_worst_key_ms %.2f\n", plain[plain.size() / 2],
                plain.back());
    std::printf("first_step_ms %.2f later_step_ms %.3f pass_ms %.3f paint_ms %.2f "
                "median_key_ms %.2f worst_key_ms %.2f\n",
                firstStep, laterStep, pass, paint, keys[keys.size() / 2], keys.back());
    return 0;
}
