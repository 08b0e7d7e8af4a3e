#pragma once

#include "TestSandbox.h"

#include "app/ApplicationWiring.h"
#include "app/StorePathServices.h"
#include "editor/FileViewController.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/SceneController.h"
#include "shell/ShellServices.h"
#include "shell/support/SharedFlags.h"
#include "store/PathController.h"

#include <QTest>

#include <memory>

// Kelvora as it runs, with the application's own wiring, in a private sandbox: on the
// window-scene road, its first window shows the folder lists at a desktop size.
class RunningApplication {
public:
    // False when the application could not start or has no document store.
    bool launch() {
        m_sandbox = std::make_unique<TestSandbox>();
        shell::flags::resetAll();
        ApplicationWiring::install();
        m_application = std::make_unique<platform::Application>();
        m_application->setSupportsScenes(true);
        m_delegate = std::make_unique<shell::ApplicationController>();
        m_application->setDelegate(m_delegate.get());
        if (!m_application->launch() || !store() || !window() || !root())
            return false;
        // From the document browser to the folder lists, as the user goes.
        if (window()->rootViewController() != root())
            window()->setRootViewController(root());
        window()->resize(1024, 700);
        return true;
    }

    // The application ends as it does for the user (every window goes, then the delegate's
    // termination); the sandbox stays for the test to look at.
    void quit() {
        if (!m_application)
            return;
        for (platform::Alert *alert : platform::Alert::visibleAlerts())
            alert->pressButton(alert->actionTitles().value(0));
        m_application->terminate();
        m_delegate.reset();
        m_application.reset();
        shell::ShellServices::shared().clear();
    }

    void terminate() {
        quit();
        m_sandbox.reset();
    }

    TestSandbox &sandbox() const { return *m_sandbox; }
    shell::SceneController *scene() const {
        platform::WindowScene *scene =
            m_application ? m_application->connectedScenes().value(0) : nullptr;
        return scene ? dynamic_cast<shell::SceneController *>(scene->delegate()) : nullptr;
    }
    platform::Window *window() const { return scene() ? scene()->window() : nullptr; }
    shell::ApplicationViewController *root() const {
        return scene() ? scene()->applicationViewController() : nullptr;
    }
    PathController *store() const {
        auto *services = dynamic_cast<StorePathServices *>(m_delegate->pathController());
        return services ? services->pathController() : nullptr;
    }

    // Shows the window and gives it the keyboard, as when the user brings it to the front.
    bool showWindow() const {
        window()->show();
        window()->activateWindow();
        return QTest::qWaitForWindowActive(window());
    }

    // The editor shown in one of the window's panes, and that pane.
    editor::FileViewController *
    shownEditor(shell::BrowserViewController **shownIn = nullptr) const {
        for (shell::BrowserViewController *pane :
             {root()->secondaryBrowser(), root()->primaryBrowser()}) {
            if (auto *item = qobject_cast<editor::FileViewController *>(
                    pane ? pane->currentItemViewController() : nullptr)) {
                if (shownIn)
                    *shownIn = pane;
                return item;
            }
        }
        return nullptr;
    }

private:
    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<shell::ApplicationController> m_delegate;
};
