#pragma once

#include "platform/Error.h"
#include "platform/instance/InstanceMessage.h"

#include <QString>

namespace platform {

class InstanceServer;

// Keeps one running instance per user and sandbox. A launch either becomes the running instance
// (its server listens from then on) or hands its arguments to the one already running and ends.
class SingleInstance {
public:
    enum class Role {
        // No instance ran: this one listens now.
        Primary,
        // The running instance took the arguments; the reply says how it went.
        Secondary,
        // Neither worked; error says why (the launch may still run on its own).
        Failed
    };

    struct Election {
        Role role = Role::Failed;
        LaunchReply reply;
        Error error;
    };

    // The socket of this user's instance over the current sandbox, in the user's private runtime
    // folder.
    static QString defaultServerName();

    // Decides between the two under a lock, so that two launches at once cannot both listen.
    static Election elect(const QString &serverName, InstanceServer &server,
                          const LaunchMessage &message);
};

} // namespace platform
