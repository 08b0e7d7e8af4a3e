#include "platform/instance/LaunchDispatcher.h"

#include "platform/instance/FileHandOver.h"
#include "platform/instance/LaunchArguments.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>

namespace platform {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("LaunchDispatcher", text);
}

// URLs are shown without their query, which may carry text or codes.
QString shown(const QUrl &url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

LaunchReply LaunchDispatcher::dispatch(const LaunchMessage &message, Application &application) {
    const LaunchArguments::Result parsed =
        LaunchArguments::parse(message.arguments, message.workingDirectory);
    LaunchReply reply;
    reply.errors = parsed.errors;
    for (const LaunchRequest &request : parsed.requests) {
        switch (request.kind) {
        case LaunchRequest::Kind::URL:
            if (!application.openURL(request.url))
                reply.errors << tr("Kelvora did not act on %1.").arg(shown(request.url));
            break;
        case LaunchRequest::Kind::File: {
            Error error;
            const QString copy = FileHandOver::copyIntoInbox(request.filePath, &error);
            if (copy.isEmpty())
                reply.errors << error.description();
            else if (!application.openURL(QUrl::fromLocalFile(copy)))
                reply.errors << tr("Kelvora did not open \"%1\".").arg(request.filePath);
            break;
        }
        case LaunchRequest::Kind::Activity:
            if (!application.continueUserActivity(UserActivity{request.activityType}))
                reply.errors
                    << tr("Kelvora did not act on the activity \"%1\".").arg(request.activityType);
            break;
        }
    }
    reply.handled = reply.errors.isEmpty();
    return reply;
}

} // namespace platform
