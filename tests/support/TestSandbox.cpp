#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestSandbox::TestSandbox()
    : m_folder(QDir::tempPath() + QStringLiteral("/kelvora-test-XXXXXX"))
    , m_previousHome(qgetenv("KELVORA_HOME"))
    , m_hadPreviousHome(qEnvironmentVariableIsSet("KELVORA_HOME"))
    , m_previousDataHome(qgetenv("XDG_DATA_HOME"))
    , m_hadPreviousDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("KELVORA_HOME", m_folder.path().toUtf8());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("desktop-data"))));
}

QString TestSandbox::trashPath() const {
    return m_folder.filePath(QStringLiteral("desktop-data/Trash"));
}

TestSandbox::~TestSandbox() {
    if (m_hadPreviousHome) {
        qputenv("KELVORA_HOME", m_previousHome);
    } else {
        qunsetenv("KELVORA_HOME");
    }
    if (m_hadPreviousDataHome) {
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    } else {
        qunsetenv("XDG_DATA_HOME");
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
