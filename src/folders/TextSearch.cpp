#include "folders/TextSearch.h"

#include "shell/support/StringAdditions.h"

#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAscii(const char *data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

TextSearch::TextSearch(const QString &needle)
    : m_folded(fold(needle)) {
    const QByteArray latin = m_folded.toUtf8();
    if (isAscii(latin.constData(), latin.size()))
        m_asciiNeedle = latin;
}

QString TextSearch::fold(const QString &text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    // Case folding may decompose again (ß to ss is fine; ǰ gives a combining caron).
    folded = folded.toCaseFolded();
    QString result;
    result.reserve(folded.size());
    for (QChar c : folded.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result;
}

bool TextSearch::matches(const QString &text) const {
    if (m_folded.isEmpty())
        return true;
    return fold(text).contains(m_folded);
}

bool TextSearch::asciiBytesMatch(QByteArray lowered) const {
    char *data = lowered.data();
    for (qsizetype i = 0, size = lowered.size(); i < size; ++i)
        data[i] = asciiLower(data[i]);
    return ::memmem(lowered.constData(), size_t(lowered.size()), m_asciiNeedle.constData(),
                    size_t(m_asciiNeedle.size())) != nullptr;
}

bool TextSearch::fileMatches(const QString &path, const std::atomic<bool> &cancelled) const {
    if (m_folded.isEmpty())
        return true;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    // Ask before opening: opening a pipe or some devices blocks or has effects of its own.
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > maximumFileSize)
        return false;
    const FileDescriptor file(::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    // Read straight into a buffer of the file's size (one byte more shows a file that grew),
    // checking for cancellation between chunks.
    constexpr qsizetype chunk = qsizetype(1) << 20;
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        const qsizetype room = bytes.size() - filled;
        if (room == 0) {
            if (bytes.size() > maximumFileSize)
                return false; // grew past the cap while being read
            bytes.resize(qMin(maximumFileSize + 1, bytes.size() * 2));
            continue;
        }
        const ssize_t count = ::read(file.get(), bytes.data() + filled, size_t(qMin(room, chunk)));
        if (count < 0)
            return false;
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    if (!m_asciiNeedle.isEmpty() && isAscii(bytes.constData(), bytes.size())) {
        // Plain ASCII text: the folded form is the lower-cased bytes. A NUL byte marks a binary
        // file, which the text reader refuses.
        if (std::memchr(bytes.constData(), 0, size_t(bytes.size())) != nullptr)
            return false;
        return asciiBytesMatch(std::move(bytes));
    }
    const QString text = StringAdditions::decodeText(bytes);
    return !text.isNull() && fold(text).contains(m_folded);
}
