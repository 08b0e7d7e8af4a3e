#include "shell/urls/DelegateContext.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/DocumentKind.h"
#include "shell/SceneController.h"
#include "shell/support/SharedFlags.h"

namespace shell {

DelegateContext DelegateContext::forApplication(ApplicationController *application) {
    DelegateContext context;
    context.m_application = application;
    return context;
}

DelegateContext DelegateContext::forScene(SceneController *scene) {
    DelegateContext context;
    context.m_scene = scene;
    return context;
}

bool DelegateContext::isValid() const {
    return m_application || m_scene;
}

QObject *DelegateContext::delegateObject() const {
    if (m_scene)
        return m_scene.data();
    return m_application.data();
}

platform::Window *DelegateContext::window() const {
    if (m_scene)
        return m_scene->window();
    return m_application ? m_application->window() : nullptr;
}

ApplicationViewController *DelegateContext::applicationViewController() const {
    if (m_scene)
        return m_scene->applicationViewController();
    return m_application ? m_application->applicationViewController() : nullptr;
}

void DelegateContext::setApplicationViewController(ApplicationViewController *root) const {
    if (m_scene)
        m_scene->setApplicationViewController(root);
    else if (m_application)
        m_application->replaceApplicationViewController(root);
}

DocumentBrowserScreen *DelegateContext::documentBrowserViewController() const {
    if (m_scene)
        return m_scene->documentBrowserViewController();
    return m_application ? m_application->documentBrowserViewController() : nullptr;
}

bool DelegateContext::showsRootController() const {
    return ApplicationController::showsRootController(window());
}

bool DelegateContext::localDocumentShown() const {
    if (m_scene)
        return m_scene->NewCloudFilePathURL() == LocalDocumentMarker;
    if (!DocumentKind::usesWindowMarkers())
        return flags::CurrentDocumentURL == LocalDocumentMarker;
    ApplicationViewController *root = applicationViewController();
    return root && root->isViewLoaded() && DocumentKind::isLocalDocument(root->view());
}

void DelegateContext::markLocalDocument() const {
    if (m_scene) {
        if (m_scene->NewCloudFilePathURL() != LocalDocumentMarker)
            m_scene->setNewCloudFilePathURL(LocalDocumentMarker);
        return;
    }
    if (flags::CurrentDocumentURL != LocalDocumentMarker)
        flags::CurrentDocumentURL = LocalDocumentMarker;
}

void DelegateContext::presentError(const platform::Error &error) const {
    platform::Window *window = this->window();
    platform::ViewController *host = window ? window->rootViewController() : nullptr;
    if (!host || !error)
        return;
    auto *alert = new platform::Alert(QString(), error.description());
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Default);
    host->presentViewController(alert, false);
}

PathServices *DelegateContext::pathController() const {
    if (m_scene)
        return m_scene->pathController();
    return m_application ? m_application->pathController() : nullptr;
}

PathServices *DelegateContext::syncController() {
    ApplicationController *application = ApplicationController::shared();
    return application ? application->pathController() : nullptr;
}

} // namespace shell
