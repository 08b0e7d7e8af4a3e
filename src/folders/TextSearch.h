#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// The containment test of the folder search: a literal substring search that ignores case,
// diacritics and character width ("cafe" finds "Café" and "ＣＡＦÉ"), nothing else.
class TextSearch {
public:
    explicit TextSearch(const QString &needle);

    bool isEmpty() const { return m_folded.isEmpty(); }
    bool matches(const QString &text) const;
    // Reads a regular file of at most maximumFileSize bytes (links are followed, pipes, devices
    // and sockets are refused without being opened), decodes it as the text reader does and
    // tests it. Stops early, without a match, once cancelled is set.
    bool fileMatches(const QString &path, const std::atomic<bool> &cancelled) const;

    // Folds a text the way the test compares: compatibility decomposition, marks dropped, case
    // folded.
    static QString fold(const QString &text);

    // Larger files are not searched by content.
    static constexpr qint64 maximumFileSize = qint64(16) * 1024 * 1024;

private:
    bool asciiBytesMatch(QByteArray bytes) const;

    QString m_folded;
    QByteArray m_asciiNeedle; // the folded needle when it is plain ASCII, else empty
};
