#include "shell/ShellServices.h"

namespace shell {

ShellServices &ShellServices::shared() {
    static ShellServices services;
    return services;
}

void ShellServices::clear() {
    *this = ShellServices();
}

} // namespace shell
