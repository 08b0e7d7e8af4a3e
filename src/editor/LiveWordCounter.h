#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace editor {

// Counts the words of a text and of a selected part of it off the main thread and reports both
// on the main thread. A counter reports once; a newer counter replaces an older one, whose late
// report is dropped with it.
class LiveWordCounter : public QObject {
    Q_OBJECT

public:
    struct Counts {
        quint64 words = 0;
        quint64 selectionWords = 0;
    };

    explicit LiveWordCounter(QObject *parent = nullptr);
    ~LiveWordCounter() override;

    // Starts counting a copy of text and of text's [selectionStart, selectionEnd).
    void start(const QString &text, qsizetype selectionStart, qsizetype selectionEnd);

Q_SIGNALS:
    void updatedCount(const editor::LiveWordCounter::Counts &counts);
};

} // namespace editor
