// Kelvora as main runs it, with a keyboard that a test drives through standard input.

#include "LoopbackDropboxServers.h"
#include "StandardInputKeyboard.h"

#include "app/KelvoraProcess.h"
#include "platform/instance/PrivateCommandLine.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    platform::PrivateCommandLine commandLine(argc, argv);
    const LoopbackDropboxServers dropboxServers;
    QApplication qtApplication(commandLine.argc(), commandLine.argv());
    StandardInputKeyboard keyboard;
    return KelvoraProcess::run(qtApplication);
}
