#include "app/KelvoraApplication.h"

#include "app/ApplicationWiring.h"
#include "app/KeychainQuitGuard.h"
#include "components/dropbox/ClientsManager.h"
#include "platform/instance/LaunchDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "store/PathController.h"

#include <QGuiApplication>

KelvoraApplication::KelvoraApplication(QObject *parent)
    : QObject(parent) {
    QGuiApplication::setApplicationName(QStringLiteral("Kelvora"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvora"));
    ApplicationWiring::install();
    m_application = std::make_unique<platform::Application>();
    // From system version 13 the user's window belongs to a window scene.
    m_application->setSupportsScenes(true);
    KeychainQuitGuard::install(*m_application);
    m_delegate = std::make_unique<shell::ApplicationController>();
    m_application->setDelegate(m_delegate.get());
    // The browser returns from the Dropbox authorisation page to a listener of the client; its
    // URL is handled like every URL handed to the application.
    connect(&PathController::dropboxClientsManager(), &dropbox::ClientsManager::redirectURLReceived,
            m_application.get(), [this](const QUrl &url) { m_application->openURL(url); });
}

KelvoraApplication::~KelvoraApplication() {
    if (m_application->state() != platform::Application::State::NotRunning)
        terminate();
    // The delegate goes before the application it is the delegate of.
    m_application->setDelegate(nullptr);
    m_delegate.reset();
    m_application.reset();
}

bool KelvoraApplication::launch() {
    return m_application->launch();
}

platform::LaunchReply KelvoraApplication::dispatch(const platform::LaunchMessage &message) {
    return platform::LaunchDispatcher::dispatch(message, *m_application);
}

platform::LaunchReply
KelvoraApplication::dispatchLaterLaunch(const platform::LaunchMessage &message) {
    const platform::LaunchReply reply = dispatch(message);
    bringKeyWindowToFront();
    return reply;
}

void KelvoraApplication::terminate() {
    m_application->terminate();
}

void KelvoraApplication::bringKeyWindowToFront() {
    platform::Window *window = m_application->keyWindow();
    if (!window || !window->isVisible())
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}
