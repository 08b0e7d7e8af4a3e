#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

// A real gnome-keyring-daemon as users have it, on the private session bus of
// with-private-keyring.sh: its login keyring is made (and unlocked) with a password of the test's
// own at the first start and kept between starts. The test starts and ends the daemon, locks the
// keyring as one that locks when idle does, and unlocks it as the user would from the desktop.
class PrivateKeyring {
public:
    static constexpr const char *Password = "kelvora-test-keyring";

    // Whether the test runs inside with-private-keyring.sh.
    static bool available() { return qEnvironmentVariableIsSet("KELVORA_PRIVATE_KEYRING"); }

    ~PrivateKeyring() {
        stopHoldingPrompts();
        stop();
    }

    // From now on the keyring's prompts come up and are never answered, as for a user who does
    // not answer them (holding-prompter.py stands for the desktop's prompter): whoever waits for
    // one waits for good. True once the prompter owns its name on the bus.
    bool holdPrompts() {
        if (m_prompter)
            return true;
        m_prompter = std::make_unique<QProcess>();
        m_prompter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_prompter->start(QStringLiteral("/usr/bin/python3"),
                          {qEnvironmentVariable("KELVORA_SOURCE_DIR") +
                           QStringLiteral("/tests/support/holding-prompter.py")});
        if (!m_prompter->waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (bus().interface()->isServiceRegistered(
                    QStringLiteral("org.gnome.keyring.SystemPrompter")))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // How many prompts came up (and are held) since holdPrompts().
    int promptsHeld() {
        if (m_prompter)
            m_prompterOutput += m_prompter->readAllStandardOutput();
        return int(m_prompterOutput.count("BeginPrompting"));
    }

    // The prompter goes; the prompts it held end unanswered.
    void stopHoldingPrompts() {
        if (!m_prompter)
            return;
        m_prompter->terminate();
        m_prompter->waitForFinished(10000);
        m_prompter.reset();
    }

    enum class LoginKeyring { Unlocked, Locked };

    // Starts the daemon; true once it owns the Secret Service's name. Its login keyring is
    // unlocked with the password, or, once made, left locked as after a login that did not unlock
    // it. dataHome: the keyrings are kept there (another keyring than the test's own one).
    bool start(LoginKeyring login = LoginKeyring::Unlocked, const QString &dataHome = {}) {
        if (running())
            return true;
        m_daemon = std::make_unique<QProcess>();
        if (!dataHome.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
            m_daemon->setProcessEnvironment(environment);
        }
        m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon->setStandardOutputFile(QProcess::nullDevice());
        QStringList arguments = {QStringLiteral("--foreground"),
                                 QStringLiteral("--components=secrets")};
        if (login == LoginKeyring::Unlocked)
            arguments << QStringLiteral("--unlock");
        m_daemon->start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (!m_daemon->waitForStarted(10000))
            return false;
        if (login == LoginKeyring::Unlocked) {
            m_daemon->write(Password);
            m_daemon->waitForBytesWritten(10000);
        }
        m_daemon->closeWriteChannel();
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (bus().interface()->isServiceRegistered(service()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Ends the daemon, as a session's keyring that quits; true once the name is free.
    bool stop() {
        if (!m_daemon)
            return true;
        m_daemon->terminate();
        m_daemon->waitForFinished(10000);
        m_daemon.reset();
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (!bus().interface()->isServiceRegistered(service()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    bool running() const { return m_daemon && m_daemon->state() == QProcess::Running; }

    // Locks the login keyring, as one that locks when idle does.
    bool lock() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service(), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection())});
        return bus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage &&
               locked();
    }

    // Unlocks the login keyring with its password, as the user does from the desktop.
    bool unlock() {
        QDBusMessage open = QDBusMessage::createMethodCall(
            service(), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = bus().call(open, QDBus::Block, 10000);
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
            return false;
        const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
        QDBusArgument secret;
        secret.beginStructure();
        secret << session << QByteArray() << QByteArray(Password) << QStringLiteral("text/plain");
        secret.endStructure();
        QDBusMessage call = QDBusMessage::createMethodCall(
            service(), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
            QStringLiteral("UnlockWithMasterPassword"));
        call << QVariant::fromValue(QDBusObjectPath(collection())) << QVariant::fromValue(secret);
        return bus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage &&
               !locked();
    }

    bool locked() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service(), collection(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        const QDBusMessage reply = bus().call(get, QDBus::Block, 10000);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }

private:
    static QDBusConnection bus() { return QDBusConnection::sessionBus(); }
    static QString service() { return QStringLiteral("org.freedesktop.secrets"); }
    static QString collection() {
        return QStringLiteral("/org/freedesktop/secrets/collection/login");
    }

    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_prompter;
    QByteArray m_prompterOutput;
};
