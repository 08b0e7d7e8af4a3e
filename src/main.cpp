#include "app/ApplicationWiring.h"
#include "platform/ui/Application.h"
#include "shell/ApplicationController.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvora"));

    ApplicationWiring::install();
    platform::Application application;
    // From system version 13 the user's window belongs to a window scene.
    application.setSupportsScenes(true);
    shell::ApplicationController delegate;
    application.setDelegate(&delegate);
    application.launch();
    const int result = QApplication::exec();
    application.terminate();
    return result;
}
