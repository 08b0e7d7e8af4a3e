#include "folders/FileListingOperation.h"

#include "folders/TextSearch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <thread>
#include <vector>

std::shared_ptr<FileListingOperation>
FileListingOperation::create(const QString &path, bool isRecursive, const QString &filter,
                             FileListingOperationDelegate *delegate, const QSet<QString> &types) {
    return std::shared_ptr<FileListingOperation>(
        new FileListingOperation(path, isRecursive, filter, delegate, types));
}

FileListingOperation::FileListingOperation(const QString &path, bool isRecursive,
                                           const QString &filter,
                                           FileListingOperationDelegate *delegate,
                                           const QSet<QString> &types)
    : m_path(path)
    , m_filter(filter)
    , m_isRecursive(isRecursive)
    , m_types(types)
    , m_delegate(delegate) {}

FileListingOperation::~FileListingOperation() = default;

void FileListingOperation::start() {
    if (m_cancelled.load()) {
        m_finished.store(true);
        return;
    }
    m_executing.store(true);
    // The thread holds the operation alive until it has handed its result to the main thread.
    std::thread([self = shared_from_this()] { self->main(); }).detach();
    if (m_delegate)
        m_delegate->fileListingOperationStarted(this);
}

void FileListingOperation::cancel() {
    m_delegate = nullptr;
    m_cancelled.store(true);
}

void FileListingOperation::main() {
    // A cancelled listing ends too, so that whoever waits for it sees it finished.
    if (!m_cancelled.load())
        listResultsAtPath(m_path);
    m_executing.store(false);
    m_finished.store(true);
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application, [self = shared_from_this()] { self->notifiyDelegateOnMainThread(); },
        Qt::QueuedConnection);
}

void FileListingOperation::notifiyDelegateOnMainThread() {
    if (m_delegate && !m_cancelled.load())
        m_delegate->fileListingOperationCompleted(this);
}

void FileListingOperation::listResultsAtPath(const QString &folder) {
    if (m_filter.isEmpty()) {
        if (const std::optional<PathModelList> entries =
                PathModel::pathModelContentsOfDirectory(folder, false, m_types))
            m_results.append(*entries);
        return;
    }
    const TextSearch search(m_filter);
    // Walk the tree first (entries in the order they are found, depth first), then read the
    // files whose names do not match on a few threads at once; the results keep the walk's order.
    std::vector<Candidate> candidates;
    collectCandidates(folder, search, candidates);
    if (m_cancelled.load())
        return;
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].matches && !candidates[i].entry->isDirectory())
            unread.push_back(i);
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (;;) {
            const std::size_t slot = next.fetch_add(1);
            if (slot >= unread.size() || m_cancelled.load(std::memory_order_relaxed))
                return;
            Candidate &candidate = candidates[unread[slot]];
            candidate.matches = search.fileMatches(candidate.entry->path(), m_cancelled);
        }
    };
    const unsigned helpers =
        std::min<unsigned>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers && unread.size() > 16; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    if (m_cancelled.load())
        return;
    for (const Candidate &candidate : candidates) {
        if (candidate.matches)
            m_results.append(candidate.entry);
    }
}

void FileListingOperation::collectCandidates(const QString &folder, const TextSearch &search,
                                             std::vector<Candidate> &candidates) {
    const std::optional<PathModelList> entries =
        PathModel::pathModelContentsOfDirectory(folder, false, m_types);
    if (!entries)
        return;
    for (const PathModelPtr &entry : *entries) {
        if (m_cancelled.load())
            return;
        candidates.push_back({entry, search.matches(entry->name())});
        if (m_isRecursive && entry->isDirectory())
            collectCandidates(entry->path(), search, candidates);
    }
}
