#pragma once

#include "platform/NotificationCenter.h"
#include "store/PathController.h"

#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>

#include <memory>

// A private sandbox with a path controller over its Documents folder, and a record of every
// PathsChangedNotification that controller posts.
struct StoreFixture {
    TestSandbox sandbox;
    std::unique_ptr<PathController> controller = PathController::create();
    QObject observer;
    QList<QVariantMap> notifications;
    QStringList syncRequests;

    StoreFixture() {
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, PathsChangedNotification, controller.get(),
            [this](const platform::Notification &n) { notifications.append(n.userInfo); });
        controller->setFolderSyncRequestHandler(
            [this](const QString &folder) { syncRequests.append(folder); });
    }

    QString path(const QString &relative) const {
        return relative.isEmpty() ? controller->localRoot()
                                  : controller->localRoot() + QLatin1Char('/') + relative;
    }

    QString write(const QString &relative, const QByteArray &contents = {}) const {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size()) {
            return {};
        }
        return file;
    }

    QString folder(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    // Lets the event loop run the delayed posts of the current turn.
    void runTurn() const { QCoreApplication::processEvents(); }
};
