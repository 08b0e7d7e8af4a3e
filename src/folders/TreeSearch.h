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
// the search text, spread over the cores. Whichever thread is free lists a folder, then reads the
// files of it whose names do not match; threads that find no folder to list join the reading of
// a listed folder, each taking its next file as it finishes one, so that a thread the system
// holds back keeps at most one file from the others. The thread that runs the search starts
// helpers as work piles up, up to one for each further core. The result is in the order of a
// walk depth first, whatever thread did what.
class TreeSearch {
public:
    // types: the synced file extensions (lower case) that the folder listing keeps.
    TreeSearch(const TextSearch &search, const QSet<QString> &types, bool isRecursive,
               const std::atomic<bool> &cancelled);

    // Runs on the calling thread and its helpers; every folder's entries in directory order, a
    // folder's contents right after it. Nothing once cancelled.
    PathModelList run(const QString &folder);

    // A folder's files are read by one more thread for each this many.
    static constexpr std::size_t FilesPerReader = 64;

private:
    struct Folder;
    // One kept entry of a listed folder. A model is made for a folder, and for a file once it
    // matches: the files that do not match, nearly all of them, need none.
    struct Entry {
        qsizetype nameOffset = 0;    // of the name's bytes, ended by a NUL, in encodedNames
        PathModelPtr model;          // written by the thread that tests the entry
        Folder *subfolder = nullptr; // its listing, for a folder when recursive
        bool isListedAsRegularFile = false;
        bool matches = false; // written by the thread that tests the entry
    };
    // One listed folder.
    struct Folder {
        QString path;
        QByteArray encodedPath; // as the file system holds it (path may not name it)
        std::vector<Entry> entries;
        QByteArray encodedNames;           // the entries' names as the file system holds them
        std::vector<std::size_t> unread;   // the files whose names do not match
        std::atomic<std::size_t> taken{0}; // how many of unread some thread has taken to read
        // The folder, open while its files are read: they are opened by name in it, which spares
        // looking up the whole path. The last of its readers closes it.
        int fd = -1;
        std::atomic<std::size_t> readers{0};
    };
    struct Work {
        Folder *folder;
        bool isListing; // else a share in reading the folder's files
    };

    void work(bool startsHelpers);
    void list(Folder &folder, TextSearch::FileReader &reader);
    // Reads files of the folder until none is left to take, as one of its readers.
    void read(Folder &folder, TextSearch::FileReader &reader);
    // Under the lock: a new folder to list, queued.
    Folder *queueListing(const QString &path, const QByteArray &encodedPath);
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
