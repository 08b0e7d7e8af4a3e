#pragma once

#include "TestSandbox.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <linux/capability.h>
#include <sys/prctl.h>

// Kelvora as main runs it (kelvora_driven), in a sandbox of its own, driven through its standard
// input (StandardInputKeyboard). By default it is started by the desktop's "New File" action (a
// new document, open in the editor); without arguments it opens what it remembers, as a plain
// launch does. As root, it may run without root's override of file modes, as any other user
// does. A process still running at the end is killed.
class DrivenKelvora {
public:
    enum class Rights { AsStarted, WithoutAccessOverride };

    static QStringList newFile() {
        return {QStringLiteral("--activity"), QStringLiteral("com.zt.Corvane.newFile")};
    }

    // home: Kelvora's home folder, else a sandbox of its own.
    explicit DrivenKelvora(const QString &homeFolder = {}, Rights rights = Rights::AsStarted,
                           const QStringList &arguments = newFile())
        : home(homeFolder.isEmpty() ? sandbox.path() : homeFolder) {
        qputenv("KELVORA_HOME", QFile::encodeName(home));
        // The desktop's data folder, and so its trash, is the run's own as well.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/desktop-data"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (rights == Rights::WithoutAccessOverride) {
            // Root's program gets every right its bounding set holds.
            m_process.setChildProcessModifier([] {
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
        }
        m_process.start(QStringLiteral(KELVORA_DRIVEN), arguments);
    }
    ~DrivenKelvora() {
        m_process.kill();
        m_process.waitForFinished();
    }
    DrivenKelvora(const DrivenKelvora &) = delete;
    DrivenKelvora &operator=(const DrivenKelvora &) = delete;

    bool started() { return m_process.waitForStarted(); }
    QString errorString() const { return m_process.errorString(); }

    // Writes command to the program and waits for its one-line answer.
    QByteArray ask(const QByteArray &command) {
        m_process.write(command + '\n');
        return nextLine();
    }
    // Waits for the next line the program writes of itself.
    QByteArray nextLine() {
        const bool answered = QTest::qWaitFor(
            [this] { return m_process.canReadLine() || m_process.state() != QProcess::Running; },
            60000);
        return answered ? m_process.readLine().trimmed() : QByteArray("no answer");
    }
    // Types text (lines apart) into the shown document; "typed" once done.
    QByteArray type(const QString &text) {
        return ask("type " + text.toUtf8().replace("\n", "\\n"));
    }
    bool signal(int signalNumber) {
        return ::kill(pid_t(m_process.processId()), signalNumber) == 0;
    }
    // Waits up to ms for the program to end, however it ends.
    bool endsWithin(int ms) {
        // It may have ended already, while an answer was awaited.
        return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, ms);
    }
    // Waits for the program to end, and whether it ended as a quit does.
    bool exitsCleanly() {
        return endsWithin(60000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    // The Documents files (not links) that hold text.
    QStringList documentsHolding(const QByteArray &text) const {
        QStringList holding;
        QDirIterator files(documents, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!files.fileInfo().isSymLink() && file.open(QIODevice::ReadOnly) &&
                file.readAll().contains(text))
                holding << file.fileName();
        }
        return holding;
    }

    TestSandbox sandbox;
    const QString home;
    const QString documents = home + QStringLiteral("/Documents");

private:
    QProcess m_process;
};
