// Times the folder list's content search over a tree, as the folder list runs it: on a thread of
// its own, with the main thread waiting on its event loop.
//   bench_search <folder> <text>   prints "search: <seconds> s, <seconds> s processor,
//                                  <matches> matches" for the search alone (every thread's user
//                                  and system time)

#include "folders/FileListingOperation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

const QSet<QString> SyncedTypes{"css", "ft", "html", "brindle", "txt", "xml"};

class Waiter : public FileListingOperationDelegate {
public:
    void fileListingOperationStarted(FileListingOperation *) override {}
    void fileListingOperationCompleted(FileListingOperation *operation) override {
        matches = operation->results().size();
        done = true;
    }
    qsizetype matches = 0;
    bool done = false;
};

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_search <folder> <text>\n");
        return 2;
    }
    const QStringList arguments = QCoreApplication::arguments();
    Waiter waiter;
    const double processorBefore = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    auto operation =
        FileListingOperation::create(arguments[1], true, arguments[2], &waiter, SyncedTypes);
    operation->start();
    // Waits without spinning (the overload with a time limit never sleeps).
    while (!waiter.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("search: %.3f s, %.3f s processor, %lld matches\n", timer.nsecsElapsed() / 1e9,
                processorSeconds() - processorBefore, static_cast<long long>(waiter.matches));
    return 0;
}
