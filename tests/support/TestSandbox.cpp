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
