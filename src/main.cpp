#include "app/KelvoraProcess.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication qtApplication(argc, argv);
    return KelvoraProcess::run(qtApplication);
}
