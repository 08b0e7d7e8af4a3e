#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QFileSystemWatcher;
class QTimer;

namespace platform {

// A document kept in a file of its own, wherever that file lives: opened by reading the file
// whole, marked changed by change counting, saved by itself a moment after its last change and
// when it closes. Subclasses turn the file's bytes into their content and back.
//
// Files are replaced atomically (a temporary file beside them, then a rename); a file reached
// through a symbolic link is written where the link points, so the link stays. Completions run
// on the main thread after the call has returned, and never after the document is gone.
class Document : public QObject {
    Q_OBJECT

public:
    enum class ChangeKind { Done = 0, Undone = 1, Redone = 5, Cleared = 2 };
    enum class State { Closed, Normal, SavingError };

    using Completion = std::function<void(bool success)>;

    explicit Document(const QUrl &fileURL, QObject *parent = nullptr);
    ~Document() override;

    QUrl fileURL() const { return m_fileURL; }
    QString localPath() const { return m_fileURL.toLocalFile(); }
    // The type the file's name suggests ("public.plain-text" for plain text files).
    QString fileType() const;

    State documentState() const { return m_state; }
    bool isOpen() const { return m_state != State::Closed; }
    bool hasUnsavedChanges() const { return m_changeCount != 0; }
    // The error of the last open or save that failed (cleared by the next success).
    Error lastError() const { return m_lastError; }

    // Reads the file. An open document reads it again only when the file changed since it was
    // last read or written, and then takes the file's content as its own.
    void open(Completion completion = {});
    void updateChangeCount(ChangeKind kind);
    // Saves now when there are changes; completion reports whether the content is on disk.
    void save(Completion completion = {});
    // Saves when there are changes, then closes (also when the save failed, which is reported).
    void close(Completion completion = {});

    // How long after a change the document saves itself (milliseconds; 0 saves at the next turn).
    int autosaveDelay() const { return m_autosaveDelay; }
    void setAutosaveDelay(int milliseconds) { m_autosaveDelay = milliseconds; }

    // The largest file opened; larger ones fail to open.
    static constexpr qint64 MaximumFileSize = qint64(256) * 1024 * 1024;

Q_SIGNALS:
    void stateChanged();
    // The file changed on disk since the document last read or wrote it (seen when saving, or by
    // watching the file). Until the document is opened again, it refuses to save over that change.
    void presentedItemDidChange();

protected:
    // The bytes to store, or nothing (with *error) when the content cannot be stored.
    virtual std::optional<QByteArray> contentsForType(const QString &typeName, Error *error) = 0;
    // Takes the file's bytes as content; false (with *error) when they cannot be taken.
    virtual bool loadFromContents(const QByteArray &contents, const QString &typeName,
                                  Error *error) = 0;

private:
    struct FileStamp {
        bool exists = false;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp &other) const = default;
    };

    bool readFile(Error *error);
    bool writeFile(Error *error);
    QString writablePath() const;
    FileStamp currentStamp() const;
    void setState(State state);
    void finish(Completion completion, bool success);
    void scheduleAutosave();

    QUrl m_fileURL;
    State m_state = State::Closed;
    int m_changeCount = 0;
    Error m_lastError;
    FileStamp m_stamp;
    void watchFile();
    void fileChangedOnDisk();

    QTimer *m_autosaveTimer;
    QFileSystemWatcher *m_watcher = nullptr;
    int m_autosaveDelay = 1000;
};

} // namespace platform
