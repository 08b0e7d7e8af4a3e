#include "app/ApplicationWiring.h"

#include "app/StorePathServices.h"
#include "shell/ShellServices.h"
#include "store/PathController.h"

namespace ApplicationWiring {

void install() {
    shell::ShellServices &services = shell::ShellServices::shared();
    services.makePathController = []() -> std::unique_ptr<shell::PathServices> {
        std::unique_ptr<PathController> controller = PathController::create();
        if (!controller)
            return nullptr;
        return std::make_unique<StorePathServices>(std::move(controller));
    };
}

} // namespace ApplicationWiring
