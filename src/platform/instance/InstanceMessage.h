#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QJsonValue;

namespace platform {

// What a later launch hands to the running instance: its command-line arguments and the folder
// they are relative to.
struct LaunchMessage {
    QString workingDirectory;
    QStringList arguments;
};

// The running instance's answer: whether everything asked was done, and what was refused.
struct LaunchReply {
    bool handled = false;
    QStringList errors;
};

// The wire form of the messages between launches: each message is one frame, a 4-byte big-endian
// length followed by that many bytes of UTF-8 JSON. Decoding is strict: a frame too large, JSON
// that does not parse, a wrong version or a field of the wrong type is refused as a whole.
class InstanceMessage {
public:
    static constexpr qint64 MaximumFrameSize = 1024 * 1024;
    static constexpr int MaximumArguments = 256;
    static constexpr int Version = 1;
    static const QString ErrorDomain;

    enum class FrameStatus { Complete, Incomplete, Malformed };

    static QByteArray frame(const QByteArray &payload);
    // Takes the first whole frame off the front of buffer into *payload.
    static FrameStatus takeFrame(QByteArray &buffer, QByteArray *payload);

    static QByteArray encodeLaunch(const LaunchMessage &message);
    static bool decodeLaunch(const QByteArray &payload, LaunchMessage *message,
                             Error *error = nullptr);
    static QByteArray encodeReply(const LaunchReply &reply);
    static bool decodeReply(const QByteArray &payload, LaunchReply *reply, Error *error = nullptr);

private:
    static bool stringList(const QJsonValue &value, int maximum, QStringList *list);
};

} // namespace platform
