#include "platform/ui/desktop/DesktopServices.h"

#include "platform/ui/desktop/QtDesktopServices.h"

namespace platform {

namespace {

DesktopServices *installedServices = nullptr;

} // namespace

DesktopServices &DesktopServices::shared() {
    if (installedServices)
        return *installedServices;
    static QtDesktopServices builtIn;
    return builtIn;
}

void DesktopServices::install(DesktopServices *services) {
    installedServices = services;
}

} // namespace platform
