#pragma once

#include "TestSandbox.h"

#include "app/ApplicationWiring.h"
#include "app/StorePathServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/support/SharedFlags.h"
#include "store/PathController.h"

#include <memory>

// Kelvora as it runs, with the application's own wiring, in a private sandbox: its window shows
// the root controller at a desktop size, with a local document on screen.
class RunningApplication {
public:
    // False when the application could not start or has no document store.
    bool launch() {
        m_sandbox = std::make_unique<TestSandbox>();
        ApplicationWiring::install();
        m_application = std::make_unique<platform::Application>();
        m_delegate = std::make_unique<shell::ApplicationController>();
        m_application->setDelegate(m_delegate.get());
        if (!m_application->launch() || !store() || !window())
            return false;
        if (window()->rootViewController() != root())
            window()->setRootViewController(root());
        window()->resize(1024, 700);
        shell::flags::CurrentDocumentURL = shell::LocalDocumentMarker;
        return true;
    }

    void terminate() {
        m_application->terminate();
        m_delegate.reset();
        m_application.reset();
        m_sandbox.reset();
    }

    TestSandbox &sandbox() const { return *m_sandbox; }
    platform::Window *window() const { return m_delegate->window(); }
    shell::ApplicationViewController *root() const {
        return m_delegate->applicationViewController();
    }
    PathController *store() const {
        auto *services = dynamic_cast<StorePathServices *>(m_delegate->pathController());
        return services ? services->pathController() : nullptr;
    }

private:
    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<shell::ApplicationController> m_delegate;
};
