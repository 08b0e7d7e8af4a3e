#pragma once

#include "folders/PathModel.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class FileListingOperation;

// The call-backs of a folder listing; both arrive on the main thread.
class FileListingOperationDelegate {
public:
    virtual ~FileListingOperationDelegate() = default;
    virtual void fileListingOperationStarted(FileListingOperation *operation) = 0;
    virtual void fileListingOperationCompleted(FileListingOperation *operation) = 0;
};

// Lists one folder on a thread of its own, or, with a search text, walks the tree below it and
// collects every entry whose name or text contains the text. Only the delegate that is still set
// when the listing ends hears of it: cancel() clears it, so a superseded listing never reports.
class FileListingOperation : public std::enable_shared_from_this<FileListingOperation> {
public:
    // types: the synced file extensions (lower case) that a listing keeps beside folders.
    static std::shared_ptr<FileListingOperation> create(const QString &path, bool isRecursive,
                                                        const QString &filter,
                                                        FileListingOperationDelegate *delegate,
                                                        const QSet<QString> &types);
    ~FileListingOperation();

    const QString &path() const { return m_path; }
    const QString &filter() const { return m_filter; }
    bool isRecursive() const { return m_isRecursive; }
    bool isConcurrent() const { return true; }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }
    bool isCancelled() const { return m_cancelled.load(); }

    // Filled by the listing thread; read it only once the completion has arrived.
    const PathModelList &results() const { return m_results; }

    // Main thread: launches the listing thread, then tells the delegate it started. A cancelled
    // operation only marks itself finished.
    void start();
    // Main thread: forgets the delegate and stops a search at its next entry.
    void cancel();

    // The listing itself, run on the calling thread (the listing thread runs it).
    void listResultsAtPath(const QString &folder);

private:
    FileListingOperation(const QString &path, bool isRecursive, const QString &filter,
                         FileListingOperationDelegate *delegate, const QSet<QString> &types);
    void main();
    void notifiyDelegateOnMainThread();

    const QString m_path;
    const QString m_filter;
    const bool m_isRecursive;
    const QSet<QString> m_types;
    FileListingOperationDelegate *m_delegate;
    PathModelList m_results;
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancelled{false};
};
