#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// A message handed to the desktop's mail program: the user reviews and sends it there.
struct MailMessage {
    QString subject;
    QString body;
    // A file to attach (none when empty).
    QString attachmentPath;

    // The longest body put on a command line; longer texts travel as the attachment only (one
    // argument may hold at most 128 KiB on Linux).
    static constexpr qsizetype MaximumArgumentBodyBytes = 64 * 1024;
    // The longest mailto: URL handed to the desktop; many mail programs refuse longer ones.
    static constexpr qsizetype MaximumMailtoLength = 32 * 1024;

    // The arguments of xdg-email for this message. The body is left out when it is too long for
    // a command line and the attachment carries the text; none when nothing could carry it.
    QStringList xdgEmailArguments() const;
    // A mailto: URL carrying subject and body; an empty URL when it would be too long.
    QUrl mailtoUrl() const;
};

} // namespace platform
