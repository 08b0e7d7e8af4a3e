#include "folders/FileListingOperation.h"

#include "folders/TextSearch.h"
#include "folders/TreeSearch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <thread>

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
    const PathModelList found = TreeSearch(search, m_types, m_isRecursive, m_cancelled).run(folder);
    if (!m_cancelled.load())
        m_results.append(found);
}
