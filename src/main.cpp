#include "app/ApplicationWiring.h"
#include "components/dropbox/ClientsManager.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/LaunchDispatcher.h"
#include "platform/instance/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "store/PathController.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

void report(const QStringList &errors) {
    for (const QString &error : errors)
        std::fprintf(stderr, "kelvora: %s\n", qPrintable(error));
}

// A later launch's request brings the running program's window to the front.
void bringToFront(platform::Application &application) {
    platform::Window *window = application.keyWindow();
    if (!window || !window->isVisible())
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvora"));

    // One Kelvora per user: a later launch hands its URLs, files and activities to the one
    // running and ends.
    const platform::LaunchMessage launch{QDir::currentPath(), QApplication::arguments().mid(1)};
    platform::InstanceServer instanceServer;
    const platform::SingleInstance::Election election = platform::SingleInstance::elect(
        platform::SingleInstance::defaultServerName(), instanceServer, launch);
    if (election.role == platform::SingleInstance::Role::Secondary) {
        report(election.reply.errors);
        return election.reply.handled ? 0 : 1;
    }
    if (election.role == platform::SingleInstance::Role::Failed)
        report({election.error.description()});

    ApplicationWiring::install();
    platform::Application application;
    // From system version 13 the user's window belongs to a window scene.
    application.setSupportsScenes(true);
    shell::ApplicationController delegate;
    application.setDelegate(&delegate);
    // The browser returns from the Dropbox authorisation page to a listener of the client; its
    // URL is handled like every URL handed to the application.
    QObject::connect(&PathController::dropboxClientsManager(),
                     &dropbox::ClientsManager::redirectURLReceived, &application,
                     [&application](const QUrl &url) { application.openURL(url); });
    application.launch();

    instanceServer.setHandler([&application](const platform::LaunchMessage &message) {
        const platform::LaunchReply reply =
            platform::LaunchDispatcher::dispatch(message, application);
        bringToFront(application);
        return reply;
    });
    report(platform::LaunchDispatcher::dispatch(launch, application).errors);

    const int result = QApplication::exec();
    application.terminate();
    return result;
}
