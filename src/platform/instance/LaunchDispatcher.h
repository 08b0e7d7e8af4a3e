#pragma once

#include "platform/instance/InstanceMessage.h"

namespace platform {

class Application;

// Carries out what a launch asks (its own command line, or one handed over by a later launch):
// URLs are opened, files handed over (copied into the Inbox, then their file URL opened) and
// activities continued, each through the application as the system would.
class LaunchDispatcher {
public:
    static LaunchReply dispatch(const LaunchMessage &message, Application &application);
};

} // namespace platform
