#pragma once

#include "components/dropbox/ClientsManager.h"
#include "components/dropbox/Credentials.h"
#include "components/dropbox/TokenStore.h"
#include "platform/Keychain.h"
#include "store/PathController.h"
#include "store/ShadowMetadata.h"
#include "store/SyncController.h"
#include "store/SyncPresenter.h"

#include "TestSandbox.h"
#include "dropbox/DropboxEmulator.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <memory>

inline const QString ServerRoot = QStringLiteral("/Pennrow");

// What the sync asked of the user interface.
struct RecordingPresenter : SyncPresenter {
    QStringList alerts;
    QStringList notices; // title and message, a line between them
    QStringList progressMessages;
    QStringList shownFolders;
    bool progressShown = false;
    std::function<void()> cancel;

    void presentSyncAlert(const QString &title, const QString &) override { alerts.append(title); }
    void presentSyncNotice(const QString &title, const QString &message,
                           std::function<bool()> = {}) override {
        notices.append(title + QLatin1Char('\n') + message);
    }
    void presentSyncProgress(const QString &, const QString &,
                             std::function<void()> onCancel) override {
        progressShown = true;
        cancel = std::move(onCancel);
    }
    void setSyncProgressMessage(const QString &message) override {
        progressMessages.append(message);
    }
    void dismissSyncProgress() override { progressShown = false; }
    void showFolder(const QString &localPath) override { shownFolders.append(localPath); }
};

// A private sandbox, a path controller over its Documents folder linked to the emulator's
// account, with its sync controller, and helpers to look at both trees.
struct SyncFixture {
    DropboxEmulator &emulator;
    TestSandbox sandbox;
    platform::Keychain keychain{platform::Keychain::Backend::PrivateFile};
    dropbox::ClientsManager clients{keychain};
    std::unique_ptr<PathController> controller;
    SyncController *sync = nullptr;
    RecordingPresenter presenter;
    QString documents; // the local root, also between a quit and the next launch

    explicit SyncFixture(DropboxEmulator &emulator, bool link = true)
        : emulator(emulator) {
        emulator.reset();
        if (link) {
            linkWithIssuedTokens();
        }
        clients.setupWithAppKey(QStringLiteral("kelvora-test-key"));
        launch();
    }

    // A new path controller and sync over the sandbox's Documents folder and shadow store, as a
    // launch makes them.
    void launch() {
        controller = PathController::create({}, ServerRoot);
        documents = controller->localRoot();
        sync = new SyncController(*controller, clients);
        sync->setPresenter(&presenter);
    }
    // Ends them as quitting does (the records written meanwhile saved).
    void quit() {
        sync->saveStateIfPending();
        sync = nullptr;
        controller.reset();
    }

    bool linkWithIssuedTokens() {
        const QJsonObject tokens = emulator.issueTokens();
        dropbox::Credentials credentials;
        credentials.accessToken = tokens.value(QLatin1String("access_token")).toString();
        credentials.refreshToken = tokens.value(QLatin1String("refresh_token")).toString();
        credentials.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        dropbox::TokenStore store(keychain);
        return !credentials.accessToken.isEmpty() && store.save(credentials);
    }

    QString root() const { return documents; }
    QString local(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    QString server(const QString &relative) const {
        return ServerRoot + QLatin1Char('/') + relative;
    }

    bool writeLocal(const QString &relative, const QByteArray &contents) const {
        const QString path = local(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            return false;
        }
        return true;
    }
    QByteArray readLocal(const QString &relative) const {
        QFile file(local(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool writeServer(const QString &relative, const QByteArray &contents) const {
        return emulator.putFile(server(relative), contents).has_value();
    }
    QByteArray readServer(const QString &relative) const {
        return emulator.fileContents(server(relative)).value_or(QByteArray("<missing>"));
    }

    // Runs one full sync and waits until it is over.
    bool syncAll(int timeoutMs = 30000) {
        QSignalSpy idle(sync, &SyncController::syncIdle);
        sync->beginFullSync();
        if (!sync->isSyncInProgress()) {
            return true;
        }
        return idle.wait(timeoutMs);
    }

    bool syncFolder(const QString &relative, int timeoutMs = 30000) {
        QSignalSpy idle(sync, &SyncController::syncIdle);
        sync->enqueueFolderSyncPathOperationRequest(relative.isEmpty() ? root() : local(relative));
        if (!sync->isSyncInProgress()) {
            return true;
        }
        return idle.wait(timeoutMs);
    }

    // Transfers of the requests served since the log was last cleared.
    QStringList transfers() {
        QStringList routes;
        for (const QJsonObject &request : emulator.requestLog()) {
            const QString route = request.value(QLatin1String("route")).toString();
            if (route != u"files/get_metadata" && route != u"files/list_folder" &&
                route != u"files/list_folder/continue" && !route.startsWith(u"oauth2")) {
                routes.append(route + QLatin1Char(' ') +
                              request.value(QLatin1String("path")).toString());
            }
        }
        return routes;
    }

    // Full syncs until one of them transfers nothing; syncs counts the full syncs run.
    bool syncUntilQuiet(int rounds = 8, int *syncs = nullptr) {
        for (int round = 0; round < rounds; ++round) {
            emulator.clearRequestLog();
            if (syncs != nullptr) {
                ++*syncs;
            }
            if (!syncAll()) {
                return false;
            }
            if (transfers().isEmpty()) {
                return true;
            }
        }
        return false;
    }

    // Relative path (as shown) to contents, folders with a trailing "/". Only synced kinds.
    QMap<QString, QByteArray> localTree() const {
        QMap<QString, QByteArray> tree;
        const QSet<QString> types = PathController::textFileTypes();
        QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative =
                path.mid(root().size() + 1).normalized(QString::NormalizationForm_C);
            if (it.fileInfo().isDir()) {
                tree.insert(relative + QLatin1Char('/'), {});
            } else if (types.contains(it.fileInfo().suffix().toLower())) {
                QFile file(path);
                tree.insert(relative,
                            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            }
        }
        return tree;
    }

    QMap<QString, QByteArray> serverTree() {
        QMap<QString, QByteArray> tree;
        const QSet<QString> types = PathController::textFileTypes();
        const QString prefix = ServerRoot.toLower() + QLatin1Char('/');
        for (const QJsonObject &entry : emulator.tree()) {
            const QString lower = entry.value(QLatin1String("path_lower")).toString();
            if (!lower.startsWith(prefix)) {
                continue;
            }
            const QString display = entry.value(QLatin1String("path_display")).toString();
            const QString relative = display.mid(prefix.size());
            if (entry.value(QLatin1String(".tag")).toString() == u"folder") {
                tree.insert(relative + QLatin1Char('/'), {});
            } else if (types.contains(QFileInfo(relative).suffix().toLower())) {
                tree.insert(relative, emulator.fileContents(display).value_or(QByteArray()));
            }
        }
        return tree;
    }

    ShadowMetadata *record(const QString &relative) const {
        return controller->shadowMetadataForLocalPath(local(relative), false);
    }

    QStringList conflictCopies(const QString &folder = {}) const {
        QStringList copies;
        for (const QString &name :
             QDir(folder.isEmpty() ? root() : local(folder)).entryList(QDir::Files)) {
            if (name.contains(QLatin1String("conflicted copy"))) {
                copies.append(name);
            }
        }
        return copies;
    }
};
