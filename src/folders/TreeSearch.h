#pragma once

#include "folders/PathModel.h"
#include "folders/TextSearch.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The folder list's search through a tree: every entry below a folder whose name or text holds
// the search text, spread over the cores. Folders are listed, and the files whose names do not
// match are read in small batches, by whichever thread is free; the thread that runs the search
// starts helpers as work piles up, up to one for each further core. The result is in the order
// of a walk depth first, whatever thread did what.
class TreeSearch {
public:
    // types: the synced file extensions (lower case) that the folder listing keeps.
    TreeSearch(const TextSearch &search, const QSet<QString> &types, bool isRecursive,
               const std::atomic<bool> &cancelled);

    // Runs on the calling thread and its helpers; every folder's entries in directory order, a
    // folder's contents right after it. Nothing once cancelled.
    PathModelList run(const QString &folder);

    // The files read as one piece of work.
    static constexpr std::size_t FilesPerBatch = 16;

private:
    // One listed folder; its vectors have an element for each entry.
    struct Folder {
        QString path;
        PathModelList entries;
        std::vector<char> matches;        // written by the threads that test the entries
        std::vector<Folder *> subfolders; // the listing of each folder entry, when recursive
        std::vector<std::size_t> unread;  // the files whose names do not match
    };
    struct Work {
        Folder *folder;
        std::size_t first; // a batch of folder->unread, or a listing when first == last
        std::size_t last;
    };

    void work(bool startsHelpers);
    void list(Folder &folder);
    void read(const Work &batch, TextSearch::FileReader &reader);
    // Under the lock: a new folder to list, queued.
    Folder *queueListing(const QString &path);
    void collect(const Folder &folder, PathModelList &results) const;
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    const TextSearch &m_search;
    const QSet<QString> &m_types;
    const bool m_isRecursive;
    const std::atomic<bool> &m_cancelled;
    const std::size_t m_helperLimit;

    std::vector<std::thread> m_helpers; // only the thread that runs the search touches it

    std::mutex m_mutex; // guards the three below
    std::deque<Folder> m_folders;
    std::deque<Work> m_queue;
    std::size_t m_busy = 0;            // pieces of work being done
    std::condition_variable m_changed; // work was queued, or the last piece of work is done
};
