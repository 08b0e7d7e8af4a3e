#include "editor/LiveWordCounter.h"

#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace editor {

LiveWordCounter::LiveWordCounter(QObject *parent)
    : QObject(parent) {}

LiveWordCounter::~LiveWordCounter() = default;

void LiveWordCounter::start(const QString &text, qsizetype selectionStart, qsizetype selectionEnd) {
    QPointer<LiveWordCounter> receiver(this);
    const qsizetype start = qBound(qsizetype(0), selectionStart, text.size());
    const qsizetype end = qBound(start, selectionEnd, text.size());
    QThreadPool::globalInstance()->start([receiver, text, start, end] {
        Counts counts;
        StringAdditions::statistics(text, nullptr, &counts.words, nullptr);
        if (end > start)
            StringAdditions::statistics(text.mid(start, end - start), nullptr,
                                        &counts.selectionWords, nullptr);
        // The receiver is only touched on its own thread, where it may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, counts] {
                if (receiver)
                    Q_EMIT receiver->updatedCount(counts);
            },
            Qt::QueuedConnection);
    });
}

} // namespace editor
