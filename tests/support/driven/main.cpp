// Kelvora as main runs it, with a keyboard that a test drives through standard input.

#include "LoopbackDropboxServers.h"
#include "StandardInputKeyboard.h"

#include "app/KelvoraProcess.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    const LoopbackDropboxServers dropboxServers;
    QApplication qtApplication(argc, argv);
    StandardInputKeyboard keyboard;
    return KelvoraProcess::run(qtApplication);
}
