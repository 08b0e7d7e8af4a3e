#include "shell/urls/DelegateContext.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/SceneController.h"
#include "shell/WindowHost.h"

namespace shell {

DelegateContext DelegateContext::forApplication(ApplicationController *application) {
    return forHost(application);
}

DelegateContext DelegateContext::forScene(SceneController *scene) {
    return forHost(scene);
}

DelegateContext DelegateContext::forHost(WindowHost *host) {
    DelegateContext context;
    if (host) {
        context.m_object = host->hostObject();
        context.m_host = host;
    }
    return context;
}

WindowHost *DelegateContext::host() const {
    return m_object ? m_host : nullptr;
}

bool DelegateContext::isValid() const {
    return host() != nullptr;
}

bool DelegateContext::isScene() const {
    return host() && m_host->isWindowScene();
}

platform::Window *DelegateContext::window() const {
    return host() ? m_host->window() : nullptr;
}

ApplicationViewController *DelegateContext::applicationViewController() const {
    return host() ? m_host->applicationViewController() : nullptr;
}

void DelegateContext::setApplicationViewController(ApplicationViewController *root) const {
    if (host())
        m_host->setApplicationViewController(root);
}

DocumentBrowserScreen *DelegateContext::documentBrowserViewController() const {
    return host() ? m_host->documentBrowserViewController() : nullptr;
}

bool DelegateContext::showsRootController() const {
    return host() && m_host->showsRootController();
}

bool DelegateContext::localDocumentShown() const {
    return host() && m_host->localDocumentShown();
}

void DelegateContext::markLocalDocument() const {
    if (host())
        m_host->setDocumentKind(WindowHost::DocumentKind::Local);
}

void DelegateContext::presentError(const platform::Error &error) const {
    platform::ViewController *top = host() ? m_host->topmostViewController() : nullptr;
    if (!top || !error)
        return;
    auto *alert = new platform::Alert(QString(), error.description());
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Default);
    top->presentViewController(alert, false);
}

PathServices *DelegateContext::pathController() const {
    return host() ? m_host->pathController() : nullptr;
}

PathServices *DelegateContext::syncController() {
    ApplicationController *application = ApplicationController::shared();
    return application ? application->pathController() : nullptr;
}

} // namespace shell
