#pragma once

#include "TestSandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/kit/IFGenericTableViewController.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellServices.h"
#include "shell/views/ViewSettings.h"

#include <QTest>

#include <memory>

// A launched application (its window showing the root controller) in a private sandbox, with
// the device given by name, and helpers to present a settings navigation stack over the root.
struct SettingsFixture {
    explicit SettingsFixture(const QByteArray &device = "pad", int windowWidth = 1024) {
        qputenv("KELVORA_DEVICE", device);
        qputenv("KELVORA_SYSTEM_VERSION", "17");
        shell::ShellServices::shared().clear();
        controller = std::make_unique<shell::ApplicationController>();
        application.setDelegate(controller.get());
        QVERIFY(application.launch());
        window()->resize(windowWidth, 700);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    ~SettingsFixture() {
        application.setDelegate(nullptr);
        controller.reset();
        shell::ShellServices::shared().clear();
        shell::ViewSettings::install(nullptr);
        qunsetenv("KELVORA_DEVICE");
        qunsetenv("KELVORA_SYSTEM_VERSION");
    }

    platform::Window *window() const { return controller->window(); }
    shell::ApplicationViewController *root() const {
        return controller->applicationViewController();
    }
    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }

    // Presents navigation over the root controller and lets it appear.
    void present(platform::NavigationController *navigation) {
        root()->presentViewController(navigation, false);
        QCoreApplication::processEvents();
    }

    TestSandbox sandbox;
    platform::Application application;
    std::unique_ptr<shell::ApplicationController> controller;
};
