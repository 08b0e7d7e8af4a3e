#pragma once

#include "ScreenPixels.h"
#include "TestSandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/kit/IFGenericTableViewController.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellServices.h"
#include "shell/views/ViewSettings.h"

#include <QLabel>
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

    // What a settings table looks like in shot (a picture of shotOf) in the light or dark
    // settings colours: the grouped background above the first row, the row's own colour and
    // its title in ink.
    static void checkTableShown(const QImage &shot, const QWidget *shotOf,
                                const platform::TableView *table, bool dark) {
        const QColor background = dark ? QColor(0, 0, 0) : QColor(242, 242, 247);
        const QColor cellColor = dark ? QColor(28, 28, 30) : QColor(255, 255, 255);
        const QColor ink = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        const auto place = [shotOf](const QWidget *widget) {
            return QRect(widget->mapTo(shotOf, QPoint(0, 0)), widget->size());
        };
        const platform::TableViewCell *cell = table->cellForRowAtIndexPath({0, 0});
        QVERIFY(cell);
        const QRect tablePlace = place(table);
        const QRect cellPlace = place(cell);
        QVERIFY(cellPlace.top() > tablePlace.top());
        QCOMPARE(ScreenPixels::commonest(shot, QRect(tablePlace.left(), tablePlace.top(),
                                                     tablePlace.width(),
                                                     cellPlace.top() - tablePlace.top())),
                 background);
        QCOMPARE(ScreenPixels::commonest(shot, cellPlace), cellColor);
        QVERIFY(ScreenPixels::pixelsNear(shot, place(cell->textLabel()), ink, 90) > 20);
    }

    TestSandbox sandbox;
    platform::Application application;
    std::unique_ptr<shell::ApplicationController> controller;
};
