#include "app/KelvoraProcess.h"
#include "platform/StartupTrace.h"
#include "platform/instance/PrivateCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    platform::StartupTrace::mark("main");
    platform::PrivateCommandLine commandLine(argc, argv);
    QApplication qtApplication(commandLine.argc(), commandLine.argv());
    platform::StartupTrace::mark("QApplication made");
    return KelvoraProcess::run(qtApplication);
}
