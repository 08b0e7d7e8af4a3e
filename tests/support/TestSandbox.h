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

    // The desktop's trash for this test, while an OwnTrash lives.
    QString trashPath() const;

private:
    QTemporaryDir m_folder;
    QByteArray m_previousHome;
    bool m_hadPreviousHome = false;
};

// Puts the desktop's data folder, and so its trash, inside the sandbox for as long as it lives
// (for the tests that move files to the trash), and restores the previous one.
class OwnTrash {
public:
    explicit OwnTrash(const TestSandbox &sandbox);
    ~OwnTrash();

    OwnTrash(const OwnTrash &) = delete;
    OwnTrash &operator=(const OwnTrash &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
