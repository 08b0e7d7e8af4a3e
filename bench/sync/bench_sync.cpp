// One full sync of the local Documents folder with the account whose tokens are given, timed.
// Run by bench_sync.py, which starts the emulator, seeds it and compares with the official SDK.
//
// Environment: KELVORA_HOME (the sandbox), KELVORA_DROPBOX_API_URL / _CONTENT_URL (the emulator),
// KELVORA_BENCH_CA (a CA certificate to trust), KELVORA_BENCH_ACCESS_TOKEN and
// KELVORA_BENCH_REFRESH_TOKEN. Prints "sync ms: N" and "files: N".

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/TokenStore.h"
#include "platform/Keychain.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>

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
    QObject::connect(sync, &SyncController::syncIdle, &application, [&] {
        const qint64 elapsed = timer.elapsed();
        int files = 0;
        QDirIterator it(controller->localRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
        }
        std::printf("sync ms: %lld\nfiles: %d\n", static_cast<long long>(elapsed), files);
        application.quit();
    });
    QTimer::singleShot(0, &application, [&] {
        timer.start();
        sync->beginFullSync();
        if (!sync->isSyncInProgress()) {
            std::fprintf(stderr, "the sync did not start\n");
            application.exit(1);
        }
    });
    return application.exec();
}
