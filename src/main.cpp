#include "app/KelvoraProcess.h"
#include "platform/instance/PrivateCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    platform::PrivateCommandLine commandLine(argc, argv);
    QApplication qtApplication(commandLine.argc(), commandLine.argv());
    return KelvoraProcess::run(qtApplication);
}
