#pragma once

#include "platform/Error.h"
#include "platform/instance/InstanceMessage.h"

#include <QString>

namespace platform {

// A later launch's end of the channel: hands its arguments to the running instance and waits
// for the answer. It blocks, so it is used before the event loop runs.
class InstanceClient {
public:
    static constexpr int ConnectTimeoutMs = 1000;
    static constexpr int ReplyTimeoutMs = 15000;

    enum class Outcome {
        // The running instance took the message; *reply holds its answer.
        Delivered,
        // Nobody listens at the name (no instance runs, or a socket file was left behind).
        NoInstance,
        // Someone listens, but the exchange failed; *error says why.
        Failed
    };

    static Outcome send(const QString &serverName, const LaunchMessage &message, LaunchReply *reply,
                        Error *error = nullptr);
};

} // namespace platform
