#pragma once

#include <QString>

#include <optional>

namespace editor {

class EditedText;

// The base of a document session's merges: the text last read from or written to the document's
// file. A short base is kept in memory. A long one is kept in a scratch file of the application's
// own temporary folder, so that a long document is not held twice in memory while it is edited:
// the file is the user's alone to read, carries this process's mark (a later run removes it once
// the process is gone, however it ended) and goes when the base does. It is made new (nothing
// standing at its name, a planted link included, is ever opened) in a folder no one else may write
// to, and is written and read back through its descriptor alone, so that whatever comes to stand
// at its name later is never written into. What is read back is checked against a checksum kept
// in memory; a scratch file found damaged reads as no base at all, which the session merges as an
// unknown base.
class BaseText {
public:
    // Bases this long (in UTF-16 units) or longer are kept out of memory.
    static constexpr qsizetype LongLength = 256 * 1024;

    BaseText() = default;
    ~BaseText();
    BaseText(const BaseText &) = delete;
    BaseText &operator=(const BaseText &) = delete;

    // Whether a base was set (there is none before the first pass).
    bool isSet() const { return m_set; }
    void set(const QString &text);

    // The base, or none when it is not set or cannot be read back whole.
    std::optional<QString> read() const;
    // Whether text is the base. A base kept out of memory is compared through its checksum,
    // without reading it back.
    bool equals(const QString &text) const;
    // Whether the edited text is the base. Texts of another length are told apart without
    // reading anything; a base that cannot be read back is taken as different.
    bool isEditedText(const EditedText &edited) const;

    // The scratch file that holds the base; empty while the base is in memory.
    QString scratchPath() const { return m_scratchPath; }

private:
    static size_t checksumOf(const QString &text);
    bool createScratch();
    bool writeScratch(const QString &text);
    void removeScratch();

    bool m_set = false;
    qsizetype m_length = 0;
    size_t m_checksum = 0;
    // The base itself while it is short, or when no scratch file could be written.
    std::optional<QString> m_inMemory;
    QString m_scratchPath;
    int m_scratch = -1; // the scratch file's descriptor
};

} // namespace editor
