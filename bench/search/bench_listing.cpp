// Times the listing of a large folder up to its first shown rows while the main thread keeps
// running.
//   bench_listing <folder>   prints the time to the first rows and the longest stall of the main
//                            thread meanwhile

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

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_listing <folder>\n");
        return 2;
    }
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
    auto operation = FileListingOperation::create(QCoreApplication::arguments()[1], true, QString(),
                                                  &waiter, SyncedTypes);
    operation->start();
    const double started = timer.nsecsElapsed() / 1e9;
    while (!waiter.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
