#include "platform/ui/MenuController.h"

namespace platform {

MenuController &MenuController::shared() {
    static MenuController controller;
    return controller;
}

} // namespace platform
