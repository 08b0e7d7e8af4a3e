#pragma once

#include "shell/support/StringAdditions.h"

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
    // Reads a regular file of any size (links are followed, pipes, devices and sockets are
    // refused without being opened) piece by piece, in memory bounded by the piece size, decodes
    // it as the text reader does and tests it; a match may straddle two pieces. A file that the
    // reader would refuse (not valid in the encoding its mark names, or binary) does not match.
    // Stops early, without a match, once cancelled is set.
    bool fileMatches(const QString &path, const std::atomic<bool> &cancelled) const;

    // Folds a text the way the test compares: compatibility decomposition, marks dropped, case
    // folded.
    static QString fold(const QString &text);

    // The bytes read at a time.
    static constexpr qsizetype PieceSize = qsizetype(1) << 20;

private:
    static QString foldStretch(const QString &text);

    enum class Outcome { Match, NoMatch, Invalid };
    // Tests the file read from its start as text in encoding, after skipping skip bytes (a mark).
    Outcome scan(int fd, StringAdditions::TextEncoding encoding, qsizetype skip,
                 const std::atomic<bool> &cancelled) const;

    QString m_folded;
    QByteArray m_asciiNeedle; // the folded needle when it is plain ASCII, else empty
};
