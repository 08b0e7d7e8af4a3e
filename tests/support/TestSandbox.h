#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Gives a test its own $KELVORA_HOME for as long as it lives, and restores the previous value.
class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();

    TestSandbox(const TestSandbox &) = delete;
    TestSandbox &operator=(const TestSandbox &) = delete;

    QString path() const { return m_folder.path(); }
    bool isValid() const { return m_folder.isValid(); }

    // Writes a file below the sandbox (parents made as needed) and returns its absolute path.
    QString writeFile(const QString &relativePath, const QByteArray &contents) const;

private:
    QTemporaryDir m_folder;
    QByteArray m_previousHome;
    bool m_hadPreviousHome = false;
};
