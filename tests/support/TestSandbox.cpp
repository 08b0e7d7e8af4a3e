#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestSandbox::TestSandbox()
    : m_folder(QDir::tempPath() + QStringLiteral("/kelvora-test-XXXXXX"))
    , m_previousHome(qgetenv("KELVORA_HOME"))
    , m_hadPreviousHome(qEnvironmentVariableIsSet("KELVORA_HOME")) {
    qputenv("KELVORA_HOME", m_folder.path().toUtf8());
}

TestSandbox::~TestSandbox() {
    if (m_hadPreviousHome) {
        qputenv("KELVORA_HOME", m_previousHome);
    } else {
        qunsetenv("KELVORA_HOME");
    }
}

QString TestSandbox::writeFile(const QString &relativePath, const QByteArray &contents) const {
    const QString path = m_folder.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        return {};
    }
    return path;
}

QString TestSandbox::trashPath() const {
    return m_folder.filePath(QStringLiteral("desktop-data/Trash"));
}

OwnTrash::OwnTrash(const TestSandbox &sandbox)
    : m_previous(qgetenv("XDG_DATA_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/desktop-data")));
}

OwnTrash::~OwnTrash() {
    if (m_hadPrevious) {
        qputenv("XDG_DATA_HOME", m_previous);
    } else {
        qunsetenv("XDG_DATA_HOME");
    }
}
