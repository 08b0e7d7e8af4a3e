#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Gives a test its own $KELVORA_HOME for as long as it lives, and its own desktop data folder
// ($XDG_DATA_HOME, where the desktop's trash is), and restores the previous values.
class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();

    TestSandbox(const TestSandbox &) = delete;
    TestSandbox &operator=(const TestSandbox &) = delete;

    QString path() const { return m_folder.path(); }
    // The desktop's trash for this test.
    QString trashPath() const;
    bool isValid() const { return m_folder.isValid(); }

    // Writes a file below the sandbox (parents made as needed) and returns its absolute path.
    QString writeFile(const QString &relativePath, const QByteArray &contents) const;

private:
    QTemporaryDir m_folder;
    QByteArray m_previousHome;
    bool m_hadPreviousHome = false;
    QByteArray m_previousDataHome;
    bool m_hadPreviousDataHome = false;
};
