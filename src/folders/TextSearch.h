#pragma once

#include "shell/support/StringAdditions.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// The containment test of the folder search: a literal substring search that ignores case,
// diacritics and character width ("cafe" finds "Café" and "ＣＡＦÉ"), nothing else. A file
// matches when the text the text reader would make of it holds the needle: files the reader
// refuses (not valid in the encoding their mark names, or binary) never match.
class TextSearch {
public:
    explicit TextSearch(const QString &needle);

    bool isEmpty() const { return m_folded.isEmpty(); }
    bool matches(const QString &text) const;
    // Tests one file with a reader of its own (see FileReader).
    bool fileMatches(const QString &path, const std::atomic<bool> &cancelled) const;

    // Folds a text the way the test compares: compatibility decomposition, marks dropped, case
    // folded. Folding works character by character: the folds of two texts joined are the fold
    // of the joined texts.
    static QString fold(const QString &text);

    // The bytes read at a time.
    static constexpr qsizetype PieceSize = qsizetype(1) << 20;

    // Tests files one after another on one thread, keeping its buffer from file to file.
    //
    // A regular file of any size is read piece by piece (links are followed; pipes, devices and
    // sockets are refused without being opened), in memory bounded by the piece size; a match
    // may straddle two pieces. UTF-8 and Windows-1252 text is searched as bytes: only the
    // stretches around characters beyond ASCII are decoded and folded (see ByteTextMatcher in
    // the source). Text in UTF-16 or UTF-32 is decoded and folded whole.
    class FileReader {
    public:
        // pieceSize: the bytes read at a time; tests make it small to put piece ends anywhere.
        explicit FileReader(const TextSearch &search, qsizetype pieceSize = PieceSize);

        // Stops early, without a match, once cancelled is set.
        bool fileMatches(const QString &path, const std::atomic<bool> &cancelled);
        // The same for the file name (as the file system has it) in the folder open as
        // folderFd. listedAsRegularFile: the folder's listing said the entry is a regular file,
        // so it is opened without asking first.
        bool fileMatchesAt(int folderFd, const char *name, bool listedAsRegularFile,
                           const std::atomic<bool> &cancelled);

    private:
        enum class Outcome { Match, NoMatch, Invalid };
        // Tests the file's text in encoding, from skip bytes (a mark) into its first piece.
        Outcome scan(int fd, StringAdditions::TextEncoding encoding, qsizetype skip,
                     const std::atomic<bool> &cancelled);
        // Reads from the file's start until the buffer holds a piece or the file has ended.
        bool readFirstPiece(int fd);
        // Appends the file's next bytes to the buffer's first kept bytes, up to a piece.
        bool readPiece(int fd, qsizetype kept);

        const TextSearch &m_search;
        const qsizetype m_pieceSize;
        QByteArray m_buffer;
        qint64 m_fileSize = 0;     // the file's size when it was opened
        qint64 m_fileRead = 0;     // the bytes read from the file's start
        qsizetype m_filled = 0;    // the bytes of the buffer that hold the file's bytes
        bool m_atEnd = false;      // the buffer holds the file's last bytes
        bool m_holdsWhole = false; // the buffer holds the whole file from its first byte
    };

private:
    static QString foldStretch(const QString &text);

    QString m_folded;
    QByteArray m_asciiNeedle;  // the folded needle when it is plain ASCII, else empty
    qsizetype m_rareIndex = 0; // the byte of m_asciiNeedle that text holds least often
};
