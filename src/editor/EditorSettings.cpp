#include "editor/EditorSettings.h"

#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"

#include <QCoreApplication>
#include <QPointer>

namespace editor {

shell::ApplicationViewController &rootSettings() {
    if (shell::ApplicationController *application = shell::ApplicationController::shared()) {
        if (shell::ApplicationViewController *root = application->applicationViewController())
            return *root;
    }
    static QPointer<shell::ApplicationViewController> standalone;
    if (!standalone)
        standalone = new shell::ApplicationViewController(QCoreApplication::instance());
    return *standalone;
}

} // namespace editor
