#include "folders/FolderServices.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/WindowHost.h"

FolderServices &FolderServices::shared() {
    static FolderServices services;
    return services;
}

PathController *FolderServices::currentPathController() {
    const auto &provider = shared().pathController;
    return provider ? provider() : nullptr;
}

shell::ApplicationViewController *FolderServices::rootController(const QWidget *view) {
    if (shell::WindowHost *host = view ? shell::WindowHost::of(view) : nullptr) {
        if (shell::ApplicationViewController *root = host->applicationViewController())
            return root;
    }
    if (platform::Window *window = view ? platform::Window::windowOf(view) : nullptr) {
        if (auto *root =
                qobject_cast<shell::ApplicationViewController *>(window->rootViewController()))
            return root;
    }
    shell::ApplicationController *application = shell::ApplicationController::shared();
    return application ? application->applicationViewController() : nullptr;
}
