#include "app/ApplicationWiring.h"

#include "app/StorePathServices.h"
#include "components/dropbox/ClientsManager.h"
#include "editor/FileViewController.h"
#include "editor/PathControllerDocumentStore.h"
#include "folders/FolderServices.h"
#include "folders/FolderViewController.h"
#include "folders/PathViewController.h"
#include "folders/browser/Document.h"
#include "folders/browser/DocumentBrowserViewController.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "settings/SettingsWiring.h"
#include "settings/extras/SettingsScreensWiring.h"
#include "shell/ApplicationController.h"
#include "shell/ShellServices.h"
#include "store/PathController.h"

namespace ApplicationWiring {

namespace {

// The application delegate's path controller, which every screen reports to.
PathController *applicationPathController() {
    shell::ApplicationController *application = shell::ApplicationController::shared();
    auto *store =
        application ? dynamic_cast<StorePathServices *>(application->pathController()) : nullptr;
    return store ? store->pathController() : nullptr;
}

} // namespace

void install() {
    shell::ShellServices &services = shell::ShellServices::shared();
    services.makePathController = []() -> std::unique_ptr<shell::PathServices> {
        std::unique_ptr<PathController> controller = PathController::create();
        if (!controller)
            return nullptr;
        return std::make_unique<StorePathServices>(std::move(controller));
    };
    services.makeFileViewController = [](const QString &path) -> shell::ItemViewController * {
        // Saves are reported to the application-wide path controller, whichever it is then.
        static editor::PathControllerDocumentStore store(applicationPathController);
        return new editor::FileViewController(path, &store);
    };
    services.makeFolderViewController = [](const QString &path) -> shell::ItemViewController * {
        return new FolderViewController(path);
    };
    services.makePathViewController = []() -> shell::TitleFieldController * {
        return new PathViewController;
    };
    services.makeDocumentBrowserViewController = []() -> shell::DocumentBrowserScreen * {
        return new DocumentBrowserViewController;
    };
    FolderServices::shared().pathController = applicationPathController;
    SettingsWiring::install(applicationPathController);
    SettingsScreensWiring::install();
    // An outside document is never reported to the store or synced.
    FolderServices::shared().makeOutsideDocumentEditor =
        [](const QString &path, Document *document) -> shell::ItemViewController * {
        auto *editor = new editor::FileViewController(path);
        editor->setSyncViewString(shell::WindowHost::DocumentKind::Outside);
        editor->setTaskDocument(document);
        return editor;
    };
    // The Dropbox client takes the redirect of the link flow it waits for.
    services.handleDropboxRedirectURL = [](const QUrl &url, std::function<void(bool)> completion) {
        return PathController::dropboxClientsManager().handleRedirectURL(
            url, [completion = std::move(completion)](const dropbox::OAuthResult &result) {
                completion(result.succeeded());
            });
    };
    // The Dropbox link flow opens its authorisation page in the user's browser.
    PathController::dropboxClientsManager().setOpenURLHandler(
        [](const QUrl &url) { return platform::DesktopServices::shared().openUrl(url); });
}

} // namespace ApplicationWiring
