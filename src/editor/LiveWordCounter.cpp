#include "editor/LiveWordCounter.h"

#include "shell/support/StringAdditions.h"

namespace editor {

LiveWordCounter::LiveWordCounter(SnapshotSource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source)) {
    m_queue.setMaxThreadCount(1);
}

LiveWordCounter::~LiveWordCounter() {
    // The count refers to this object to report; its report is dropped with the object.
    m_queue.waitForDone();
}

LiveWordCounter::Counts LiveWordCounter::count(const Snapshot &snapshot) {
    const QString &text = snapshot.text;
    const qsizetype start = qBound(qsizetype(0), snapshot.selectionStart, text.size());
    const qsizetype end = qBound(start, snapshot.selectionEnd, text.size());
    Counts counts;
    counts.characters = text.size();
    counts.selectionLength = end - start;
    StringAdditions::statistics(text, nullptr, &counts.words, nullptr);
    if (end > start)
        StringAdditions::statistics(QStringView(text).mid(start, end - start).toString(), nullptr,
                                    &counts.selectionWords, nullptr);
    return counts;
}

void LiveWordCounter::requestCount() {
    if (m_counting) {
        m_requested = true;
        return;
    }
    startCount();
}

void LiveWordCounter::startCount() {
    m_counting = true;
    m_requested = false;
    m_queue.start([this, snapshot = m_source()] {
        const Counts counts = count(snapshot);
        QMetaObject::invokeMethod(
            this, [this, counts] { countFinished(counts); }, Qt::QueuedConnection);
    });
}

void LiveWordCounter::countFinished(const Counts &counts) {
    m_counting = false;
    if (m_requested) {
        // The text changed while this count ran: count again rather than show an old figure.
        startCount();
        return;
    }
    Q_EMIT updatedCount(counts);
}

} // namespace editor
