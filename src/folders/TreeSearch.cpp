#include "folders/TreeSearch.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Beyond this many threads reading is bound by what the threads of a process share (its table of
// open files, its memory map, the disk) rather than by the cores: more only add processor time.
constexpr std::size_t MostThreads = 6;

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
        queueListing(folder, QFile::encodeName(folder));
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
        // A helper for each piece of work waiting, as long as there are cores for them.
        const std::size_t newHelpers =
            startsHelpers ? std::min(m_queue.size(), m_helperLimit - m_helpers.size()) : 0;
        lock.unlock();
        for (std::size_t i = 0; i < newHelpers; ++i)
            m_helpers.emplace_back([this] { work(false); });
        if (next.isListing)
            list(*next.folder, reader);
        else
            read(*next.folder, reader);
        lock.lock();
        if (--m_busy == 0 && m_queue.empty())
            m_changed.notify_all();
    }
}

TreeSearch::Folder *TreeSearch::queueListing(const QString &path, const QByteArray &encodedPath) {
    Folder &folder = m_folders.emplace_back();
    folder.path = path;
    folder.encodedPath = encodedPath;
    m_queue.push_back({&folder, true});
    return &folder;
}

void TreeSearch::list(Folder &folder, TextSearch::FileReader &reader) {
    const bool listed = PathModel::forEachKeptEntry(
        folder.path, m_types,
        [&](const PathModel::ListedEntry &listedEntry) {
            if (isCancelled())
                return;
            Entry &entry = folder.entries.emplace_back();
            entry.nameOffset = folder.encodedNames.size();
            folder.encodedNames.append(listedEntry.encodedName).append('\0');
            entry.isListedAsRegularFile = listedEntry.isListedAsRegularFile;
            entry.matches = m_search.matches(listedEntry.rawName);
            if (listedEntry.isDirectory || entry.matches) {
                entry.model = std::make_shared<PathModel>(
                    folder.path, listedEntry.rawName, listedEntry.isDirectory,
                    listedEntry.isListedAsRegularFile,
                    PathModel::joinedPath(folder.encodedPath, listedEntry.encodedName));
            } else {
                folder.unread.push_back(folder.entries.size() - 1);
            }
        },
        folder.encodedPath);
    if (!listed || isCancelled())
        return;
    if (!folder.unread.empty()) {
        folder.fd = ::open(folder.encodedPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    const std::size_t readers =
        std::min((folder.unread.size() + FilesPerReader - 1) / FilesPerReader, m_helperLimit + 1);
    folder.readers.store(std::max<std::size_t>(readers, 1), std::memory_order_relaxed);
    {
        const std::lock_guard lock(m_mutex);
        for (Entry &entry : folder.entries) {
            if (m_isRecursive && entry.model && entry.model->isDirectory())
                entry.subfolder = queueListing(entry.model->path(), entry.model->encodedPath());
        }
        // This thread is one of the readers.
        for (std::size_t share = 1; share < readers; ++share)
            m_queue.push_back({&folder, false});
    }
    // Told with the lock free, so that the threads woken do not wait for it.
    m_changed.notify_all();
    read(folder, reader);
}

void TreeSearch::read(Folder &folder, TextSearch::FileReader &reader) {
    while (folder.fd >= 0 && !isCancelled()) {
        const std::size_t next = folder.taken.fetch_add(1, std::memory_order_relaxed);
        if (next >= folder.unread.size())
            break;
        Entry &entry = folder.entries[folder.unread[next]];
        const char *name = folder.encodedNames.constData() + entry.nameOffset;
        entry.matches =
            reader.fileMatchesAt(folder.fd, name, entry.isListedAsRegularFile, m_cancelled);
        if (entry.matches) {
            entry.model = std::make_shared<PathModel>(
                folder.path, QFile::decodeName(name), false, entry.isListedAsRegularFile,
                PathModel::joinedPath(folder.encodedPath, name));
        }
    }
    if (folder.readers.fetch_sub(1, std::memory_order_acq_rel) == 1 && folder.fd >= 0)
        ::close(folder.fd);
}

void TreeSearch::collect(const Folder &folder, PathModelList &results) const {
    for (const Entry &entry : folder.entries) {
        if (entry.matches)
            results.append(entry.model);
        if (entry.subfolder)
            collect(*entry.subfolder, results);
    }
}
