// One full sync of the local Documents folder with the account whose tokens are given, timed.
// Run by bench_sync.py, which starts the emulator, seeds it and compares with the official SDK.
//
// Environment: KELVORA_HOME (the sandbox), KELVORA_DROPBOX_API_URL / _CONTENT_URL (the emulator),
// KELVORA_BENCH_CA (a CA certificate to trust), KELVORA_BENCH_ACCESS_TOKEN and
// KELVORA_BENCH_REFRESH_TOKEN. Prints "sync ms: N" and "files: N", then where the time went: the
// event loop's time waiting for replies ("idle ms"), the processor time ("cpu ms", "user ms",
// "system ms") and the busy time of each stage ("stage NAME: N ms in N").

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/TokenStore.h"
#include "platform/Keychain.h"
#include "platform/StageTimes.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

qint64 milliseconds(const timeval &time) {
    return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000;
}

// The time the event loop spends blocked, waiting for something to happen (exact with the plain
// event loop, QT_NO_GLIB=1, whose every wake-up is reported).
class IdleClock {
public:
    explicit IdleClock(QAbstractEventDispatcher *dispatcher) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                         [this] { m_blocked.start(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
            if (m_blocked.isValid()) {
                m_idle += m_blocked.nsecsElapsed();
                m_blocked.invalidate();
            }
        });
    }
    void reset() { m_idle = 0; }
    qint64 idleMs() const { return m_idle / 1000000; }

private:
    QElapsedTimer m_blocked;
    qint64 m_idle = 0;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QString ca = qEnvironmentVariable("KELVORA_BENCH_CA");
    if (!ca.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(QSslCertificate::fromPath(ca));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    platform::Keychain keychain(platform::Keychain::Backend::PrivateFile);
    dropbox::Credentials credentials;
    credentials.accessToken = qEnvironmentVariable("KELVORA_BENCH_ACCESS_TOKEN");
    credentials.refreshToken = qEnvironmentVariable("KELVORA_BENCH_REFRESH_TOKEN");
    credentials.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    dropbox::TokenStore(keychain).save(credentials);
    dropbox::ClientsManager clients(keychain);
    clients.setupWithAppKey(QStringLiteral("kelvora-bench"));

    std::unique_ptr<PathController> controller =
        PathController::create({}, QStringLiteral("/Pennrow"));
    if (!controller || clients.authorizedClient() == nullptr) {
        std::fprintf(stderr, "cannot set up the sync\n");
        return 1;
    }
    auto *sync = new SyncController(*controller, clients);
    QElapsedTimer timer;
    IdleClock idle(QAbstractEventDispatcher::instance());
    rusage startUsage{};
    QObject::connect(sync, &SyncController::syncIdle, &application, [&] {
        const qint64 elapsed = timer.elapsed();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const qint64 user = milliseconds(usage.ru_utime) - milliseconds(startUsage.ru_utime);
        const qint64 system = milliseconds(usage.ru_stime) - milliseconds(startUsage.ru_stime);
        int files = 0;
        QDirIterator it(controller->localRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
        }
        std::printf("sync ms: %lld\nfiles: %d\n", static_cast<long long>(elapsed), files);
        std::printf("idle ms: %lld\ncpu ms: %lld\nuser ms: %lld\nsystem ms: %lld\n",
                    static_cast<long long>(idle.idleMs()), static_cast<long long>(user + system),
                    static_cast<long long>(user), static_cast<long long>(system));
        for (const platform::StageTimes::Total &total : platform::StageTimes::totals()) {
            std::printf("stage %s: %lld ms in %lld\n", qPrintable(total.stage),
                        static_cast<long long>(total.nanoseconds / 1000000),
                        static_cast<long long>(total.count));
        }
        application.quit();
    });
    platform::StageTimes::setEnabled(true);
    QTimer::singleShot(0, &application, [&] {
        ::getrusage(RUSAGE_SELF, &startUsage);
        idle.reset();
        timer.start();
        sync->beginFullSync();
        if (!sync->isSyncInProgress()) {
            std::fprintf(stderr, "the sync did not start\n");
            application.exit(1);
        }
    });
    return application.exec();
}
