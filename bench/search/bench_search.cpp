// Times the folder list's content search over a tree, and the listing of a large folder up to its
// first shown rows while the main thread keeps running.
//   bench_search search <folder> <text>   prints "search: <seconds> s, <matches> matches"
//   bench_search list <folder>            prints the time to the first rows and the longest
//                                         stall of the main thread meanwhile

#include "folders/FileListingOperation.h"
#include "folders/FolderSort.h"
#include "folders/FolderView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

const QSet<QString> SyncedTypes{"css", "ft", "html", "brindle", "txt", "xml"};

class Waiter : public FileListingOperationDelegate, public FolderViewDataSource {
public:
    void fileListingOperationStarted(FileListingOperation *) override {}
    void fileListingOperationCompleted(FileListingOperation *operation) override {
        entries = operation->results();
        done = true;
    }
    int numberOfRows() const override { return int(entries.size()); }
    FolderRow rowAt(int row) override {
        FolderRow content;
        content.name = entries[row]->name();
        content.accessory = entries[row]->isDirectory() ? FolderRow::Accessory::Chevron
                                                        : FolderRow::Accessory::None;
        return content;
    }
    PathModelList entries;
    bool done = false;
};

int search(const QString &folder, const QString &text) {
    Waiter waiter;
    QElapsedTimer timer;
    timer.start();
    auto operation = FileListingOperation::create(folder, true, text, &waiter, SyncedTypes);
    operation->start();
    while (!waiter.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("search: %.3f s, %lld matches\n", timer.nsecsElapsed() / 1e9,
                static_cast<long long>(waiter.entries.size()));
    return 0;
}

int list(const QString &folder) {
    FolderView table;
    table.resize(400, 800);
    table.show();
    Waiter waiter;
    table.setDataSource(&waiter);
    // A timer on the main thread that notes how late it comes while the listing runs.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = qMax(longestStall, now - last);
        last = now;
    });
    ticker.start();
    QElapsedTimer timer;
    timer.start();
    auto operation = FileListingOperation::create(folder, true, QString(), &waiter, SyncedTypes);
    operation->start();
    const double started = timer.nsecsElapsed() / 1e9;
    while (!waiter.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    FolderSort::sort(waiter.entries, 0, 0, {});
    table.reloadData();
    table.repaint();
    const double firstRows = timer.nsecsElapsed() / 1e9;
    std::printf("listing: %lld entries, start returned after %.4f s, first rows shown after "
                "%.3f s, longest main-thread stall while listing %lld ms\n",
                static_cast<long long>(waiter.entries.size()), started, firstRows,
                static_cast<long long>(longestStall));
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    // The search needs no screen, so it runs without the widget set's start-up.
    if (argc == 4 && QByteArray(argv[1]) == "search") {
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        return search(arguments[2], arguments[3]);
    }
    if (argc == 3 && QByteArray(argv[1]) == "list") {
        QApplication application(argc, argv);
        return list(QCoreApplication::arguments()[2]);
    }
    std::fprintf(stderr, "usage: bench_search search <folder> <text> | list <folder>\n");
    return 2;
}
