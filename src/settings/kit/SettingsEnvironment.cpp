#include "settings/kit/SettingsEnvironment.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/drawing/CurrentAppearance.h"

#include <QApplication>

namespace SettingsEnvironment {

shell::ApplicationViewController *rootController() {
    shell::ApplicationController *application = shell::ApplicationController::shared();
    return application ? application->applicationViewController() : nullptr;
}

shell::ApplicationViewController *rootControllerOf(const platform::Window *window) {
    shell::WindowHost *host = shell::WindowHost::of(window);
    return host ? host->applicationViewController() : nullptr;
}

QFont editorFont() {
    if (shell::ApplicationViewController *root = rootController())
        return root->font();
    return QApplication::font();
}

QColor valueColor() {
    if (CurrentAppearance::isDark())
        return QColor::fromRgbF(0.45f, 0.62f, 0.9f, 1.0f);
    return QColor::fromRgbF(0.2f, 0.31f, 0.52f, 1.0f);
}

void applyBarColors(platform::NavigationController *navigation) {
    if (!navigation)
        return;
    const bool dark = CurrentAppearance::isDark();
    const QColor bar = dark ? QColor(22, 22, 24) : QColor(249, 249, 249);
    const QColor text = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    QWidget *view = navigation->view();
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, bar);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, text);
    view->setPalette(palette);
}

platform::TableView::Colors tableColors() {
    if (CurrentAppearance::isDark())
        return {QColor(0, 0, 0),       QColor(28, 28, 30), QColor(255, 255, 255),
                QColor(142, 142, 147), QColor(56, 56, 58), QColor(58, 58, 60)};
    return {QColor(242, 242, 247), QColor(255, 255, 255), QColor(0, 0, 0),
            QColor(109, 109, 114), QColor(200, 199, 204), QColor(209, 209, 214)};
}

void applyClosingStatusBarStyle() {
    platform::Application *application = platform::Application::shared();
    if (!application)
        return;
    const bool light = platform::UserDefaults::standard().boolForKey(shell::NightModeStatusBar);
    application->setStatusBarStyle(light ? 1 : 0);
}

void nameTableByTitle(QWidget *table, platform::ViewController *screen) {
    table->setAccessibleName(screen->title());
    QObject::connect(screen, &platform::ViewController::titleChanged, table,
                     [table](const QString &title) { table->setAccessibleName(title); });
}

} // namespace SettingsEnvironment
