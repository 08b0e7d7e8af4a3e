#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace editor {

// Counts the words of a text and of a selected part of it off the main thread and reports both on
// the main thread. At most one count runs at a time: requests made while one runs collapse into
// one, which starts when it ends and takes the text as it stands then. A count that a newer
// request overtook is not reported, so every report is of the latest text asked about.
class LiveWordCounter : public QObject {
    Q_OBJECT

public:
    // The text to count and the selection in it, taken on the main thread when a count starts.
    struct Snapshot {
        QString text;
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
    };
    struct Counts {
        quint64 words = 0;
        quint64 selectionWords = 0;
        // The counted text's length and its selection's, in UTF-16 units.
        qsizetype characters = 0;
        qsizetype selectionLength = 0;
    };
    using SnapshotSource = std::function<Snapshot()>;

    explicit LiveWordCounter(SnapshotSource source, QObject *parent = nullptr);
    // Waits for a count that is still running.
    ~LiveWordCounter() override;

    void requestCount();
    bool isCounting() const { return m_counting; }

    // The counts of snapshot (what a count computes, on any thread).
    static Counts count(const Snapshot &snapshot);

Q_SIGNALS:
    void updatedCount(const editor::LiveWordCounter::Counts &counts);

private:
    void startCount();
    void countFinished(const Counts &counts);

    SnapshotSource m_source;
    QThreadPool m_queue;
    bool m_counting = false;
    bool m_requested = false;
};

} // namespace editor
