#pragma once

#include <QFile>
#include <QIODevice>

namespace dropbox {

// A read-only window of a file, [offset, offset + length), seen as a device of its own: an upload
// streams one chunk of a file from it, never holding the chunk in memory.
class FileRange : public QIODevice {
    Q_OBJECT

public:
    FileRange(const QString &path, qint64 offset, qint64 length, QObject *parent = nullptr);

    // Opens the file; false with errorString() when it cannot be read or is shorter than the
    // window.
    bool open(OpenMode mode) override;
    void close() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maximum) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_length;
};

} // namespace dropbox
