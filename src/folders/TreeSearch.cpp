#include "folders/TreeSearch.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Beyond this many threads reading is bound by the disk and the memory rather than the cores.
constexpr std::size_t MostThreads = 8;

std::size_t helperLimit() {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, MostThreads) - 1;
}

} // namespace

TreeSearch::TreeSearch(const TextSearch &search, const QSet<QString> &types, bool isRecursive,
                       const std::atomic<bool> &cancelled)
    : m_search(search)
    , m_types(types)
    , m_isRecursive(isRecursive)
    , m_cancelled(cancelled)
    , m_helperLimit(helperLimit()) {}

PathModelList TreeSearch::run(const QString &folder) {
    {
        const std::lock_guard lock(m_mutex);
        queueListing(folder);
    }
    work(true);
    for (std::thread &helper : m_helpers)
        helper.join();
    m_helpers.clear();
    PathModelList results;
    if (!isCancelled())
        collect(m_folders.front(), results);
    return results;
}

void TreeSearch::work(bool startsHelpers) {
    // Each thread reads with a buffer of its own.
    TextSearch::FileReader reader(m_search);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_busy == 0; });
        if (m_queue.empty())
            return; // nothing queued and nothing being done that could queue more
        const Work next = m_queue.front();
        m_queue.pop_front();
        ++m_busy;
        const bool startHelper =
            startsHelpers && !m_queue.empty() && m_helpers.size() < m_helperLimit;
        lock.unlock();
        if (startHelper)
            m_helpers.emplace_back([this] { work(false); });
        if (next.first == next.last)
            list(*next.folder);
        else
            read(next, reader);
        lock.lock();
        if (--m_busy == 0 && m_queue.empty())
            m_changed.notify_all();
    }
}

TreeSearch::Folder *TreeSearch::queueListing(const QString &path) {
    Folder &folder = m_folders.emplace_back();
    folder.path = path;
    m_queue.push_back({&folder, 0, 0});
    return &folder;
}

void TreeSearch::list(Folder &folder) {
    if (isCancelled())
        return;
    std::optional<PathModelList> entries =
        PathModel::pathModelContentsOfDirectory(folder.path, false, m_types);
    if (!entries)
        return;
    folder.entries = std::move(*entries);
    const std::size_t count = std::size_t(folder.entries.size());
    folder.matches.assign(count, false);
    folder.subfolders.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        if (isCancelled())
            return;
        const PathModel &entry = *folder.entries[qsizetype(i)];
        folder.matches[i] = m_search.matches(entry.name());
        if (!folder.matches[i] && !entry.isDirectory())
            folder.unread.push_back(i);
    }
    const std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < count && m_isRecursive; ++i) {
        if (folder.entries[qsizetype(i)]->isDirectory())
            folder.subfolders[i] = queueListing(folder.entries[qsizetype(i)]->path());
    }
    for (std::size_t first = 0; first < folder.unread.size(); first += FilesPerBatch)
        m_queue.push_back({&folder, first, std::min(first + FilesPerBatch, folder.unread.size())});
    m_changed.notify_all();
}

void TreeSearch::read(const Work &batch, TextSearch::FileReader &reader) {
    Folder &folder = *batch.folder;
    // The files are opened by name in their folder, which spares looking up the whole path.
    const int folderFd =
        ::open(QFile::encodeName(folder.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    for (std::size_t i = batch.first; i < batch.last && !isCancelled(); ++i) {
        const std::size_t index = folder.unread[i];
        const PathModel &entry = *folder.entries[qsizetype(index)];
        folder.matches[index] = reader.fileMatchesAt(folderFd, QFile::encodeName(entry.rawName()),
                                                     entry.isListedAsRegularFile(), m_cancelled);
    }
    ::close(folderFd);
}

void TreeSearch::collect(const Folder &folder, PathModelList &results) const {
    for (std::size_t i = 0; i < folder.matches.size(); ++i) {
        if (folder.matches[i])
            results.append(folder.entries[qsizetype(i)]);
        if (folder.subfolders[i])
            collect(*folder.subfolders[i], results);
    }
}
