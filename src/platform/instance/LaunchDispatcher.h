#pragma once

#include "platform/instance/InstanceMessage.h"

#include <QStringList>

namespace platform {

class Application;

// Carries out what a launch asks (its own command line, or one handed over by a later launch):
// URLs are opened, files handed over (copied into the Inbox, then their file URL opened) and
// activities continued, each through the application as the system would. While the window they
// go to is locked, each waits for the unlock.
class LaunchDispatcher {
public:
    static LaunchReply dispatch(const LaunchMessage &message, Application &application);

private:
    // The errors of handing over one file now.
    static QStringList handOver(const QString &filePath, Application &application);
    static void handOverAfterUnlock(const QString &filePath, Application &application);
};

} // namespace platform
