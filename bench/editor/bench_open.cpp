// Opens a long text the way the application does, in a view that is on screen before the text
// comes in, with the application's face: the editor (its controller shows its view, which loads
// the document on the next turn of the loop, every writing aid on: paragraph numbers, lined
// paper, line spacing, block caret, typewriter scrolling, live word count, reading time), the
// editor's text view alone (the editor's face, spacing and left inset, no aids), or a bare
// QTextEdit with the same face, shown empty and then given the file's text. Prints the figures of
// that one process:
//   first_paint_ms idle_ms laid_out_to_end peak_kb
// first_paint_ms: from the start until the first paint that shows the text; idle_ms: until the
// main thread rests (the rest of the text laid out in the background, what the editor does after
// its first paint done), -1 when it still works after a minute; laid_out_to_end: whether the last
// paragraph was laid out by then; peak_kb: the process's peak memory by then.
// With "keys", ten keys typed a tenth of a second apart from the first paint on, each timed until
// the paint that shows it, instead:
//   first_key_ms key_ms (median) max_key_ms
// Usage: bench_open kelvora|textview|qtextedit <file> [keys]

#include "Figures.h"
#include "WritingAids.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "platform/UserDefaults.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/BundledTypeface.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int Keystrokes = 10;
constexpr qint64 KeyIntervalMs = 100;
// The main thread counts as idle once it works less than a tenth of a window of this length.
constexpr qint64 IdleWindowMs = 300;
// Waiting for idle ends here; idle_ms is then -1.
constexpr qint64 GiveUpMs = 60000;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Notes the paints of a viewport and the keys reaching the text edit.
class Watcher : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    QTextEdit *edit = nullptr;
    double lastPaintMs = -1;
    double firstTextPaintMs = -1;
    double lastKeyMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched == edit->viewport()) {
            watched->removeEventFilter(this);
            // The paint itself, timed to its end: through the event filters left, the text
            // edit's among them (a viewport draws nothing of its own, its text edit paints it).
            QCoreApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            lastPaintMs = double(clock->nsecsElapsed()) / 1e6;
            if (firstTextPaintMs < 0 && edit->document()->characterCount() > 1)
                firstTextPaintMs = lastPaintMs;
            return true;
        }
        if (event->type() == QEvent::KeyPress && watched == edit)
            lastKeyMs = double(clock->nsecsElapsed()) / 1e6;
        return false;
    }
};

// A window the size of the editor's beside the document browser.
constexpr int Width = 620;
constexpr int Height = 768;
// The editor's left inset with its gutter (gutter and gap).
constexpr double EditorLeftInset = 27;

// The application's face at the editor's size.
QFont editorFace() {
    return QFont(BundledTypeface::familyName(), 20);
}

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the loop until something happens; a ticking timer wakes it at least every few
// milliseconds, without keeping the thread busy meanwhile.
void spin() {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (argc != 3 && !(argc == 4 && qstrcmp(argv[3], "keys") == 0)) {
        std::fprintf(stderr, "usage: bench_open kelvora|textview|qtextedit <file> [keys]\n");
        return 2;
    }
    const bool typing = argc == 4;
    const bool kelvora = qstrcmp(argv[1], "kelvora") == 0;
    if (!kelvora && qstrcmp(argv[1], "textview") != 0 && qstrcmp(argv[1], "qtextedit") != 0)
        return 2;
    // A copy, since the keys typed are saved into it.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.txt"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[2]), path))
        return 1;
    // The application's own face, as the application registers it at launch.
    BundledTypeface::registerFaces();
    setWritingAids(true, true);

    QTimer tick;
    tick.start(5);
    QElapsedTimer clock;
    Watcher watcher;
    watcher.clock = &clock;
    std::unique_ptr<editor::FileViewController> controller;
    std::unique_ptr<QTextEdit> bare;
    std::unique_ptr<platform::TextView> textView;
    QTextEdit *edit = nullptr;
    clock.start();
    if (kelvora) {
        controller = std::make_unique<editor::FileViewController>(path);
        editor::FileView *view = controller->fileView();
        edit = view->textEdit();
        view->resize(Width, Height);
        view->show();
        controller->viewDidLoad();
        controller->viewWillAppear(false);
    } else if (qstrcmp(argv[1], "textview") == 0) {
        // The editor's text view alone, with the editor's face, spacing and left inset (its
        // gutter), none of the editor's aids.
        textView = std::make_unique<platform::TextView>();
        textView->setFont(editorFace());
        textView->setTextContainerInset(QMarginsF(EditorLeftInset, 0, 0, 0));
        textView->setLineSpacing(EditorLineSpacing);
        textView->resize(Width, Height);
        textView->show();
        edit = textView->textEdit();
        QTimer::singleShot(0, textView.get(),
                           [&textView, path] { textView->setText(readText(path)); });
    } else {
        bare = std::make_unique<QTextEdit>();
        bare->setAcceptRichText(false);
        bare->setFont(editorFace());
        bare->resize(Width, Height);
        bare->show();
        edit = bare.get();
        QTimer::singleShot(0, bare.get(), [&bare, path] { bare->setPlainText(readText(path)); });
    }
    watcher.edit = edit;
    edit->viewport()->installEventFilter(&watcher);
    edit->installEventFilter(&watcher);
    edit->setFocus();
    // The first paint that shows the text.
    while (watcher.firstTextPaintMs < 0)
        spin();
    const double firstPaint = watcher.firstTextPaintMs;

    const auto nowMs = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    if (!typing) {
        // Until the main thread rests: the rest of the text laid out in the background.
        double idleMs = -1;
        double windowStartMs = firstPaint;
        double windowStartCpu = threadCpuMs();
        while (idleMs < 0 && nowMs() - firstPaint < GiveUpMs) {
            spin();
            const double now = nowMs();
            if (now - windowStartMs < IdleWindowMs)
                continue;
            const double cpu = threadCpuMs();
            if (cpu - windowStartCpu < IdleWindowMs / 10.0)
                idleMs = windowStartMs;
            windowStartMs = now;
            windowStartCpu = cpu;
        }
        const QTextBlock last = edit->document()->lastBlock();
        std::printf("%s first_paint_ms=%.1f idle_ms=%.1f laid_out_to_end=%d peak_kb=%ld\n", argv[1],
                    firstPaint, idleMs < 0 ? -1.0 : idleMs,
                    last.layout() && last.layout()->lineCount() > 0 ? 1 : 0, peakKilobytes());
    } else {
        // Keys a tenth of a second apart from the first paint on, each timed until the paint
        // that shows it.
        std::vector<double> keys;
        while (int(keys.size()) < Keystrokes) {
            const double sent = nowMs();
            QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                                        QStringLiteral("x")));
            QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X,
                                                        Qt::NoModifier, QStringLiteral("x")));
            while (watcher.lastKeyMs < sent || watcher.lastPaintMs < watcher.lastKeyMs)
                spin();
            keys.push_back(watcher.lastPaintMs - sent);
            const double next = nowMs() + KeyIntervalMs;
            while (nowMs() < next)
                spin();
        }
        std::printf("%s-keys first_key_ms=%.1f key_ms=%.1f max_key_ms=%.1f\n", argv[1],
                    keys.front(), median(keys), *std::max_element(keys.begin(), keys.end()));
    }
    if (controller)
        controller->session()->cancelAutosave();
    return 0;
}
