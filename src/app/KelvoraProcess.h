#pragma once

class QApplication;

// Kelvora's process from main on: one Kelvora per user (a later launch hands its request to the
// running one and ends), the launch with the process's own request, the event loop, and the end.
// Every way out takes the same road: the Quit key, the desktop closing the last window, and
// SIGTERM, SIGINT or SIGHUP (without asking the windows) all stop the event loop, after which
// termination saves every open document and flushes the settings, their mirror and the sync's
// records.
namespace KelvoraProcess {

// Runs Kelvora in qtApplication until it quits; the process's exit status.
int run(QApplication &qtApplication);

} // namespace KelvoraProcess
